#pragma once
// The emulator's one connection to the DNS-SD daemon (Avahi's client library
// on the Qt event loop), shared by every unit registration made on the same
// thread; each registration is an entry group on it. One connection for a
// rack: a system bus allows a user only a few hundred connections.

#include "avahiqtpoll.h"

#include <QList>
#include <QObject>

struct AvahiClient;
class UnitServiceRegistration;

class UnitServiceRegistrar : public QObject {
    Q_OBJECT
public:
    // The calling thread's registrar with `registration` added, connected
    // to the daemon; null, with the daemon's error in `error`, when the
    // daemon cannot be reached.
    static UnitServiceRegistrar *attach(UnitServiceRegistration *registration, int *error);
    // Removes the registration; the last one out closes the connection.
    void detach(UnitServiceRegistration *registration);

    // Null after the connection failed, until a registration attaches again.
    AvahiClient *client() const { return m_client; }
    // True while the daemon accepts entry groups.
    bool isRunning() const { return m_running; }

private:
    UnitServiceRegistrar() = default;
    ~UnitServiceRegistrar() override;
    bool connectToDaemon(int *error);
    static void clientState(AvahiClient *client, int state, void *userdata);

    AvahiQtPoll m_poll;
    AvahiClient *m_client = nullptr;
    bool m_running = false;
    QList<UnitServiceRegistration *> m_registrations;
    QList<AvahiClient *> m_dead; // failed connections waiting to be freed
};
