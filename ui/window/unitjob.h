#pragma once
// One unit's part of a run over several selected units (label sets, settings,
// updates): where it stands, its progress and the sentence it ended with, as
// the results panel shows them. Jobs that reach their unit over a connection
// derive from ConnectedUnitJob, which opens it, waits for the unit and sends
// the job's edits, every wait bounded.

#include "labelsetfile.h"
#include "unitsettings.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class TessaryConnection;
class VisibleDevice;
class VisibleTessary;

class UnitJob : public QObject {
    Q_OBJECT
public:
    enum State { Waiting, Working, Done, Unchanged, Failed, NotStarted };

    // The unit's name and address are taken now: the row keeps them when the
    // unit leaves the list during the run.
    explicit UnitJob(VisibleDevice *unit, QObject *parent = nullptr);
    ~UnitJob() override;

    QString unitName() const { return m_name; }
    QString address() const { return m_address; }
    State state() const { return m_state; }
    // 0-100 while working, -1 when the job has no progress to tell.
    int progress() const { return m_progress; }
    QString detail() const { return m_detail; }
    bool hasEnded() const { return m_state != Waiting && m_state != Working; }
    bool wasStarted() const { return m_started; }

    void start();
    // A job that has not started is left alone and ends as not started; a
    // started one goes on to its end.
    void skip();
    // The unit left the list: a job not ended fails, as nothing can reach it.
    virtual void unitGone();
    VisibleDevice *unit() const { return m_unit; }

    static QString stateText(State state);

signals:
    void changed();
    void ended();

protected:
    virtual void run() = 0;
    void setProgress(int percent);
    // A started job that cannot be left half done (an update): the window
    // does not close under it.
public:
    virtual bool mustFinish() const { return false; }

protected:
    void finish(State state, const QString &detail);

private:
    VisibleDevice *m_unit;
    QString m_name;
    QString m_address;
    State m_state = Waiting;
    bool m_started = false;
    int m_progress = -1;
    QString m_detail;
};

class ConnectedUnitJob : public UnitJob {
    Q_OBJECT
public:
    // Bounds of the waits for the unit to answer and to take the edits.
    static constexpr int ConnectMs = 10000;
    static constexpr int SendMs = 15000;

    explicit ConnectedUnitJob(VisibleDevice *unit, QObject *parent = nullptr);
    ~ConnectedUnitJob() override;

    // A factory for the connection, for units that need another way in than
    // their own (tools and tests that reach an emulated unit on another port).
    using ConnectionFactory = std::function<TessaryConnection *(VisibleTessary *)>;
    static void setConnectionFactory(ConnectionFactory factory);

    void unitGone() override;

protected:
    void run() final;
    // Called once the unit has answered; makes the edits through the
    // connection's setters and returns true when there are any to send, or
    // ends the job itself (finish) and returns false.
    virtual bool work(TessaryConnection &connection) = 0;
    // The sentence of a job whose edits the unit took.
    virtual QString doneText() const = 0;

private:
    void check();
    void fail(const QString &sentence);
    void closeConnection(bool now = false);

    std::unique_ptr<TessaryConnection> m_connection;
    QTimer m_deadline;
    QTimer m_poll;
    bool m_sending = false;
    bool m_prelude = false;
    QStringList m_refused;
    QString m_unreachable;
};

// A label set onto one unit: the labels of ports the unit has, those that
// differ from what it holds; labels of ports it lacks are skipped and counted.
class LabelSetJob : public ConnectedUnitJob {
    Q_OBJECT
public:
    LabelSetJob(VisibleDevice *unit, const QList<LabelSetRecord> &records, QObject *parent = nullptr);

protected:
    bool work(TessaryConnection &connection) override;
    QString doneText() const override;

private:
    QString skippedText() const;

    QList<LabelSetRecord> m_records;
    int m_changed = 0;
    int m_skipped = 0;
};

// One unit's settings document, written into a file; nothing is sent.
class SaveSettingsJob : public ConnectedUnitJob {
    Q_OBJECT
public:
    SaveSettingsJob(VisibleDevice *unit, const QString &path, QObject *parent = nullptr);

protected:
    bool work(TessaryConnection &connection) override;
    QString doneText() const override { return QString(); }

private:
    QString m_path;
};

// Settings onto one unit: in a dry run the changes are only listed (and the
// link sends nothing), else they are sent. `lines` says key by key what
// changes, "Input 3: Camera 3 → Replay", then what is left out.
class ApplySettingsJob : public ConnectedUnitJob {
    Q_OBJECT
public:
    ApplySettingsJob(VisibleDevice *unit, const QList<UnitSettings::Edit> &edits, bool dryRun,
                     QObject *parent = nullptr);

    QStringList lines() const { return m_lines; }
    int changeCount() const { return m_changes; }
    const QList<UnitSettings::Edit> &edits() const { return m_edits; }
    // "Input 3: Camera 3 → Replay".
    static QString changeText(const UnitSettings::Change &change);

protected:
    bool work(TessaryConnection &connection) override;
    QString doneText() const override;

private:
    QList<UnitSettings::Edit> m_edits;
    bool m_dryRun;
    QStringList m_lines;
    QString m_skipped;
    int m_changes = 0;
};

// A row that ends as it starts, with a sentence: a unit the action leaves out.
class NoteJob : public UnitJob {
    Q_OBJECT
public:
    NoteJob(VisibleDevice *unit, State state, const QString &detail, QObject *parent = nullptr)
        : UnitJob(unit, parent)
        , m_end(state)
        , m_text(detail)
    {
    }

protected:
    void run() override { finish(m_end, m_text); }

private:
    State m_end;
    QString m_text;
};

class VisibleNetworkFirmwareUpdater;
class VisibleUSBTessary;

// The firmware package onto one unit, on the network or attached by USB
// (through the unit's own USB updater, as its card uses it), with its
// progress. A started update always runs to its end: cancelling a run leaves
// it going.
class UpdateSoftwareJob : public UnitJob {
    Q_OBJECT
public:
    UpdateSoftwareJob(VisibleDevice *unit, int productId, QObject *parent = nullptr);
    ~UpdateSoftwareJob() override;

    // Why the unit is not offered the package, or empty when it is.
    static QString leftOutReason(const VisibleDevice *unit);
    // The rows of an update of these units, in their order: an update for
    // each unit offered the package, a note with the reason for the others.
    static QList<UnitJob *> jobsFor(const QList<VisibleDevice *> &units);
    // The sentence of an updater's final status.
    static QString statusText(int status);
    bool mustFinish() const override { return true; }
    // How long a unit on USB may take to answer after its update, and the
    // pause between the looks.
    static constexpr int UsbRestartMs = 20000;
    static constexpr int UsbRestartPollMs = 250;

protected:
    void run() override;

private:
    void runOverUsb(VisibleUSBTessary *device);
    void waitForRestart(int waitedMs);

    int m_productId;
    QString m_refusal;
    std::unique_ptr<VisibleNetworkFirmwareUpdater> m_updater;
};
