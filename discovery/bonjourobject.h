#pragma once
// Base of the DNS-SD wrappers: owns the one service reference of the
// wrapper's operation and keeps the process-wide DNS-SD engine running while
// any wrapper exists.

#include <QObject>

#include <dns_sd.h>

class QSocketNotifier;

class BonjourObject : public QObject {
    Q_OBJECT
public:
    explicit BonjourObject(QObject *parent = nullptr);
    ~BonjourObject() override;

    bool isActive() const { return serviceRef != nullptr; }

    // Process-wide facts, for diagnostics and tests.
    static int liveCount();
    static int engineStarts();
    static bool engineRunning();

signals:
    // The daemon went away or refused the operation: no more replies will come.
    void failed();

protected:
    // Takes ownership of a reference whose operation has just started and
    // watches its socket, so that replies are processed on this object's thread.
    // False (the reference freed) when it has no socket to watch: no reply
    // could ever arrive.
    bool adoptServiceRef(DNSServiceRef ref);

    DNSServiceRef serviceRef = nullptr;

protected slots:
    void socketReadyToRead();

private:
    QSocketNotifier *m_notifier = nullptr;
};
