#include "deviceloaderstatus.h"

void DeviceLoaderStatus::SetStatus(const QByteArray &message, int32_t percent)
{
    store(message, percent);
    Notify();
}

void DeviceLoaderStatus::ReportError(const QByteArray &message)
{
    if (m_errorReported)
        return;
    m_errorReported = true;
    setMessage(message);
    Notify();
}

void DeviceLoaderStatus::store(const QByteArray &message, int32_t percent)
{
    setMessage(message);
    m_percent = percent;
}

void DeviceLoaderStatus::setMessage(const QByteArray &message)
{
    m_message = message;
    const QByteArray stage = CurrentStageName();
    m_statusText = stage.isEmpty() ? message : stage + ": " + message;
}
