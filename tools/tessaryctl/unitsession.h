#pragma once
// One unit reached over the network the way the window reaches it: a
// TessaryNetworkConnection opened on a typed address, waited on until the
// unit's prelude is in, and, after changes, until the unit has acknowledged
// every block. Every wait is bounded.

#include "ctlexit.h"
#include "tessarynetworkconnection.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class QEventLoop;

class UnitSession : public QObject {
    Q_OBJECT
public:
    UnitSession(const QString &address, uint16_t port, int waitMs);
    ~UnitSession() override;

    // Opens the link and waits for the prelude; a failure says why.
    CtlResult open();
    TessaryNetworkConnection &connection() { return *m_connection; }
    // "127.0.0.2" or "127.0.0.2:9991" as the user should read it.
    QString where() const;

    // Flushes the changes made through the connection's setters and waits until
    // the unit has acknowledged each block, through a brief loss of the link
    // within the wait. Success only when every block was taken; a refusal names
    // the block, a link that did not carry them says they may not have been applied.
    CtlResult finishChanges();

private:
    bool waitFor(const std::function<bool()> &done, int ms);
    void wake();

    QString m_address;
    uint16_t m_port;
    int m_waitMs;
    std::unique_ptr<TessaryNetworkConnection> m_connection;
    QEventLoop *m_loop = nullptr;
    bool m_prelude = false;
    bool m_allSent = false;
    bool m_linkLost = false;
    bool m_discarded = false;
    bool m_incompatible = false;
    QString m_unitVersion;
    QStringList m_refused;
};

// "1 second", "0.5 seconds", "10 seconds".
QString secondsText(int ms);
