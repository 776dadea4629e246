/*
 * Ties the lifetime of the shared engine to the number of wrapper objects: the first one
 * constructed starts it and the last one destroyed stops it. A subclass gets the client from
 * engineClient(), starts its Avahi operation and hands the handle to adoptOperation(). From then
 * on this class frees the handle, either on destruction or when the engine reports a lost
 * connection.
 */
#include "bonjourobject.h"

#include "avahilibrary.h"
#include "dnssdengine.h"
#include "dnsserviceerror.h"

#include <QMutex>
#include <QMutexLocker>
#include <avahi-client/lookup.h>

namespace {
QMutex engineMutex;
int liveObjects = 0;
int startCount = 0;
int operations = 0;

// The engine is one client connection to the daemon on this thread's event
// loop; replies arrive as its callbacks, on this thread, no other involved.
void startEngine()
{
    ++startCount;
    DnsSdEngine::start();
}

void stopEngine()
{
    DnsSdEngine::stop();
}
} // namespace

BonjourObject::BonjourObject(QObject *parent) : QObject(parent)
{
    QMutexLocker lock(&engineMutex);
    if (liveObjects == 0)
        startEngine();
    ++liveObjects;
}

BonjourObject::~BonjourObject()
{
    // The handle belongs to the engine's client, so it is freed before the engine may stop.
    freeOperation();
    QMutexLocker lock(&engineMutex);
    if (liveObjects > 0 && --liveObjects == 0)
        stopEngine();
}

int BonjourObject::liveCount()
{
    QMutexLocker lock(&engineMutex);
    return liveObjects;
}

int BonjourObject::engineStarts()
{
    QMutexLocker lock(&engineMutex);
    return startCount;
}

bool BonjourObject::engineRunning()
{
    QMutexLocker lock(&engineMutex);
    return DnsSdEngine::instance() != nullptr;
}

int BonjourObject::openOperations()
{
    return operations;
}

AvahiClient *BonjourObject::engineClient(DNSServiceErrorType *error)
{
    DnsSdEngine *engine = DnsSdEngine::instance();
    if (!engine) {
        *error = DnsServiceError::NotInitialized;
        return nullptr;
    }
    int avahiError = 0;
    AvahiClient *client = engine->client(&avahiError);
    if (!client)
        *error = DnsServiceError::fromAvahi(avahiError);
    return client;
}

// Expects that no operation is held, which subclasses ensure by testing isActive() first; a handle
// already stored would be overwritten without being freed.
void BonjourObject::adoptOperation(void *handle, OperationKind kind)
{
    m_operation = handle;
    m_kind = kind;
    ++operations;
    if (DnsSdEngine *engine = DnsSdEngine::instance()) {
        m_lostWatch = connect(engine, &DnsSdEngine::connectionLost, this, [this](int error) {
            // Freed before the subclass is told, so operationLost() finds the object inactive.
            freeOperation();
            operationLost(DnsServiceError::fromAvahi(error));
        });
    }
}

void BonjourObject::operationLost(DNSServiceErrorType) {}

// Turns "local" into "local." and leaves "local." as it is; null gives just ".".
QByteArray BonjourObject::absoluteName(const char *name)
{
    QByteArray text(name ? name : "");
    if (!text.endsWith('.'))
        text += '.';
    return text;
}

// Can be called repeatedly: the handle is cleared after the first time, so it is neither freed nor
// counted down twice.
void BonjourObject::freeOperation()
{
    disconnect(m_lostWatch);
    if (!m_operation)
        return;
    // The handle is stored untyped, so m_kind must match the call that created it for the right
    // free function to be chosen.
    switch (m_kind) {
    case ServiceBrowser:
        avahi().avahi_service_browser_free(static_cast<AvahiServiceBrowser *>(m_operation));
        break;
    case ServiceResolver:
        avahi().avahi_service_resolver_free(static_cast<AvahiServiceResolver *>(m_operation));
        break;
    case RecordBrowser:
        avahi().avahi_record_browser_free(static_cast<AvahiRecordBrowser *>(m_operation));
        break;
    }
    m_operation = nullptr;
    --operations;
}
