#include "bonjourobject.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSocketNotifier>

namespace {
QMutex engineMutex;
int liveObjects = 0;
int startCount = 0;
bool running = false;

// With Avahi's library the engine is the system's avahi-daemon, reached per
// reference over D-Bus: starting and stopping only track that the process
// is using it. Replies are read from each reference's socket on the owner's
// thread, so no engine thread calls into the wrappers.
void startEngine()
{
    ++startCount;
    running = true;
}

void stopEngine()
{
    running = false;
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
    delete m_notifier;
    m_notifier = nullptr;
    if (serviceRef) {
        DNSServiceRefDeallocate(serviceRef);
        serviceRef = nullptr;
    }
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
    return running;
}

bool BonjourObject::adoptServiceRef(DNSServiceRef ref)
{
    const int fd = DNSServiceRefSockFD(ref);
    if (fd < 0) {
        DNSServiceRefDeallocate(ref);
        return false;
    }
    serviceRef = ref;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &BonjourObject::socketReadyToRead);
    return true;
}

void BonjourObject::socketReadyToRead()
{
    if (!serviceRef)
        return;
    if (DNSServiceProcessResult(serviceRef) != kDNSServiceErr_NoError && m_notifier) {
        // The daemon went away: stop spinning on a socket that stays readable.
        m_notifier->setEnabled(false);
        emit failed();
    }
}
