#pragma once
// The process-wide DNS-SD engine: one connection to the system's DNS-SD
// daemon (Avahi's client library), run on the event loop of the thread that
// started it, shared by every wrapper. Started with the first wrapper and
// stopped with the last (BonjourObject counts them).

#include "avahiqtpoll.h"

#include <QList>
#include <QObject>

struct AvahiClient;

class DnsSdEngine : public QObject {
    Q_OBJECT
public:
    // The running engine, or null before start() and after stop().
    static DnsSdEngine *instance();
    static void start();
    static void stop();

    // The client connection, made (again) when there is none: null, with the
    // daemon's error in `error`, when the daemon cannot be reached.
    AvahiClient *client(int *error = nullptr);

    // Connections made to the daemon since the process began, and open now.
    static int connectionsMade();
    static int connectionsOpen();

signals:
    // The daemon connection broke: every operation on it has ended. The
    // next start of an operation connects again.
    void connectionLost(int error);

private:
    DnsSdEngine();
    ~DnsSdEngine() override;
    static void clientState(AvahiClient *client, int state, void *userdata);
    void dropClient(int error);

    AvahiQtPoll m_poll;
    AvahiClient *m_client = nullptr;
    QList<AvahiClient *> m_dead; // broken connections waiting to be freed
};
