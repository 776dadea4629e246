#pragma once
// The progress and status text of a loader that programs a unit. The first
// error reported stays: later ones are ignored, so the specific cause is the
// one the status keeps.

#include <QByteArray>

#include <cstdint>

// What a loader reports as failed; text() is the message the status keeps.
enum class DeviceLoaderError {
    StartEepromSession,
    FinishEepromSession,
    EmptyData,
    NoEepromInfo,
    NoSectorOrPageSize,
    SetEeprom,
    NotOnSectorBoundary,
    NotOnPageBoundary,
    PastEnd,
    Erase,
    EraseProgress,
    Write,
    WriteProgress,
    BootloaderStatus,
    Programming,
};

class DeviceLoaderStatus {
public:
    DeviceLoaderStatus() = default;
    virtual ~DeviceLoaderStatus() = default;
    DeviceLoaderStatus(const DeviceLoaderStatus &) = delete;
    DeviceLoaderStatus &operator=(const DeviceLoaderStatus &) = delete;

    virtual int32_t Percent() { return m_percent; }
    virtual const QByteArray &StatusText() { return m_statusText; }
    virtual void SetStatus(const QByteArray &message, int32_t percent);
    virtual void SetStatusText(const QByteArray &message) { SetStatus(message, m_percent); }
    virtual void SetPercent(int32_t percent) { SetStatus(m_message, percent); }
    virtual void ReportError(const QByteArray &message);
    void ReportError(DeviceLoaderError error) { ReportError(QByteArray(text(error))); }
    virtual void ReportFailure() { ReportError("ERROR: failed while " + m_message); }
    virtual void Notify() = 0;
    // The stage under way; empty when there is none.
    virtual QByteArray CurrentStageName() { return QByteArray(); }

    static const char *text(DeviceLoaderError error);

    bool errorReported() const { return m_errorReported; }
    const QByteArray &message() const { return m_message; }

protected:
    // Stores the message and the percentage as given, without notifying.
    void store(const QByteArray &message, int32_t percent);

private:
    void setMessage(const QByteArray &message);

    int32_t m_percent = -1;
    QByteArray m_message;
    QByteArray m_statusText;
    bool m_errorReported = false;
};
