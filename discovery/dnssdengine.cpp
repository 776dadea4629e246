#include "dnssdengine.h"

#include "avahilibrary.h"

#include <avahi-client/client.h>
#include <avahi-common/error.h>

namespace {
DnsSdEngine *running = nullptr;
int made = 0;
// Goes down as soon as a connection is dropped, before its client is freed.
int open = 0;
} // namespace

DnsSdEngine *DnsSdEngine::instance()
{
    return running;
}

void DnsSdEngine::start()
{
    if (!running)
        running = new DnsSdEngine;
}

void DnsSdEngine::stop()
{
    delete running;
    running = nullptr;
}

int DnsSdEngine::connectionsMade()
{
    return made;
}

int DnsSdEngine::connectionsOpen()
{
    return open;
}

DnsSdEngine::DnsSdEngine() = default;

DnsSdEngine::~DnsSdEngine()
{
    for (AvahiClient *dead : qAsConst(m_dead))
        avahi().avahi_client_free(dead);
    m_dead.clear();
    if (m_client) {
        avahi().avahi_client_free(m_client);
        m_client = nullptr;
        --open;
    }
}

AvahiClient *DnsSdEngine::client(int *error)
{
    if (m_client)
        return m_client;
    // Without the library there is no client; those who tell the user why
    // ask AvahiLibrary::available() for the cause.
    if (!AvahiLibrary::available()) {
        if (error)
            *error = AVAHI_ERR_NOT_SUPPORTED;
        return nullptr;
    }
    int failure = 0;
    AvahiClient *made_client = avahi().avahi_client_new(
        m_poll.poll(), AvahiClientFlags(0),
        [](AvahiClient *c, AvahiClientState state, void *userdata) { clientState(c, int(state), userdata); }, this,
        &failure);
    if (!made_client) {
        if (error)
            *error = failure;
        return nullptr;
    }
    m_client = made_client;
    ++made;
    ++open;
    return m_client;
}

void DnsSdEngine::clientState(AvahiClient *client, int state, void *userdata)
{
    auto *self = static_cast<DnsSdEngine *>(userdata);
    if (state != AVAHI_CLIENT_FAILURE || self->m_client != client)
        return;
    self->dropClient(avahi().avahi_client_errno(client));
}

void DnsSdEngine::dropClient(int error)
{
    // The operations free their handles first (they belong to the client),
    // then the client goes, outside its own callback.
    AvahiClient *const dead = m_client;
    m_client = nullptr;
    --open;
    m_dead.append(dead);
    emit connectionLost(error);
    QMetaObject::invokeMethod(
        this,
        [this, dead] {
            if (m_dead.removeOne(dead))
                avahi().avahi_client_free(dead);
        },
        Qt::QueuedConnection);
}
