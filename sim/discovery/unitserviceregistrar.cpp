#include "unitserviceregistrar.h"

#include "unitserviceregistration.h"

#include <avahi-client/client.h>

namespace {
thread_local UnitServiceRegistrar *threadRegistrar = nullptr;
} // namespace

UnitServiceRegistrar *UnitServiceRegistrar::attach(UnitServiceRegistration *registration, int *error)
{
    UnitServiceRegistrar *registrar = threadRegistrar;
    if (!registrar)
        registrar = new UnitServiceRegistrar;
    if (!registrar->m_client && !registrar->connectToDaemon(error)) {
        if (registrar->m_registrations.isEmpty())
            delete registrar;
        return nullptr;
    }
    threadRegistrar = registrar;
    registrar->m_registrations.append(registration);
    return registrar;
}

void UnitServiceRegistrar::detach(UnitServiceRegistration *registration)
{
    m_registrations.removeOne(registration);
    if (m_registrations.isEmpty()) {
        threadRegistrar = nullptr;
        delete this;
    }
}

UnitServiceRegistrar::~UnitServiceRegistrar()
{
    // Frees the entry groups still on it, which withdraws their services.
    if (m_client)
        avahi_client_free(m_client);
    for (AvahiClient *dead : qAsConst(m_dead))
        avahi_client_free(dead);
}

bool UnitServiceRegistrar::connectToDaemon(int *error)
{
    int failure = 0;
    m_running = false;
    // The state callback runs inside avahi_client_new, before m_client is set.
    AvahiClient *client = avahi_client_new(
        m_poll.poll(), AvahiClientFlags(0),
        [](AvahiClient *c, AvahiClientState state, void *userdata) { clientState(c, int(state), userdata); }, this,
        &failure);
    if (!client) {
        if (error)
            *error = failure;
        return false;
    }
    m_client = client;
    m_running = avahi_client_get_state(client) == AVAHI_CLIENT_S_RUNNING;
    return true;
}

void UnitServiceRegistrar::clientState(AvahiClient *client, int state, void *userdata)
{
    auto *self = static_cast<UnitServiceRegistrar *>(userdata);
    if (self->m_client && client != self->m_client)
        return;
    if (!self->m_client)
        return; // the first call, from inside avahi_client_new: connectToDaemon reads the state
    const QList<UnitServiceRegistration *> registrations = self->m_registrations;
    switch (state) {
    case AVAHI_CLIENT_S_RUNNING:
        self->m_running = true;
        for (UnitServiceRegistration *r : registrations)
            r->clientRunning();
        break;
    case AVAHI_CLIENT_S_REGISTERING:
    case AVAHI_CLIENT_S_COLLISION:
        // The daemon's host name is (re)registering: services follow once it runs.
        self->m_running = false;
        for (UnitServiceRegistration *r : registrations)
            r->clientSuspended();
        break;
    case AVAHI_CLIENT_FAILURE: {
        const int error = avahi_client_errno(client);
        self->m_running = false;
        self->m_client = nullptr;
        for (UnitServiceRegistration *r : registrations)
            r->clientFailed(error);
        // Freed outside its own callback; it takes the groups with it.
        self->m_dead.append(client);
        QMetaObject::invokeMethod(
            self,
            [self, client] {
                if (self->m_dead.removeOne(client))
                    avahi_client_free(client);
            },
            Qt::QueuedConnection);
        break;
    }
    default:
        break;
    }
}
