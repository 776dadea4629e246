/*
 * Finds the network address of listed units that came without one. A unit added or changed in the
 * list starts a resolver, whose host name goes to a hostname lookup, whose address ends in done();
 * one deadline covers both steps. m_lookups holds the running lookups by unit, so a unit has at
 * most one at a time. Failures reach done() with an empty address and leave the unit unchanged.
 */
#include "unitaddresses.h"

#include "adminutilitywindow.h"
#include "bonjourdiscovery.h"
#include "bonjourhostnamelookup.h"
#include "bonjourresolver.h"
#include "devicelist.h"
#include "visiblebonjourtessary.h"

#include <QTimer>

struct UnitAddresses::Lookup {
    std::unique_ptr<BonjourResolver> resolver;
    std::unique_ptr<BonjourHostnameLookup> host;
    QTimer deadline;
};

UnitAddresses::UnitAddresses(AdminUtilityWindow *window) : QObject(window), m_window(window)
{
    DeviceList *list = window->deviceList();
    connect(list, &DeviceList::deviceListAdded, this, &UnitAddresses::resolve);
    connect(list, &DeviceList::deviceListChanged, this, &UnitAddresses::resolve);
    // Dropping a running lookup destroys its timer and both queries, so they cannot report on a
    // unit that has left.
    connect(list, &DeviceList::deviceListRemoved, this, [this](VisibleDevice *device) { m_lookups.remove(device); });
}

UnitAddresses::~UnitAddresses() = default;

void UnitAddresses::resolve(VisibleDevice *device)
{
    auto *network = dynamic_cast<VisibleBonjourTessary *>(device);
    if (!network || !network->bonjourInfo().ipAddress.isEmpty() || !network->resolvedAddress().isEmpty()
        || m_lookups.contains(device) || !m_window->discovery()->isBrowsing())
        return;
    auto lookup = std::make_shared<Lookup>();
    lookup->resolver = std::make_unique<BonjourResolver>();
    lookup->host = std::make_unique<BonjourHostnameLookup>();
    // One bounded try per unit: a unit that is not resolved now keeps an empty
    // address until discovery reports it again.
    lookup->deadline.setSingleShot(true);
    connect(&lookup->deadline, &QTimer::timeout, this, [this, device] { done(device, QString()); });
    connect(lookup->resolver.get(), &BonjourResolver::error, this, [this, device] { done(device, QString()); });
    connect(lookup->host.get(), &BonjourHostnameLookup::error, this, [this, device] { done(device, QString()); });
    // The raw pointer is enough, as host and resolver share one Lookup; capturing the shared
    // pointer would make the Lookup keep itself alive.
    BonjourHostnameLookup *host = lookup->host.get();
    connect(lookup->resolver.get(), &BonjourResolver::resolved, this,
            [this, device, host](BonjourDevice, QString name, uint16_t) {
                if (!host->lookup(name, name))
                    done(device, QString());
            });
    connect(host, &BonjourHostnameLookup::lookedUp, this,
            [this, device](QString, QString address) { done(device, address); });
    // Entered before anything starts, since done() ignores a unit without an entry and resolve()
    // may fail right below.
    m_lookups.insert(device, lookup);
    lookup->deadline.start(BonjourDiscovery::QueryTimeoutMs);
    if (!lookup->resolver->resolve(network->bonjourInfo().device))
        done(device, QString());
}

void UnitAddresses::done(VisibleDevice *device, const QString &address)
{
    // The first result takes the entry out; a later error or timeout of the same lookup finds none
    // and is dropped.
    auto found = m_lookups.find(device);
    if (found == m_lookups.end())
        return;
    // The lookup may be the sender: it goes once its signal has returned.
    std::shared_ptr<Lookup> lookup = found.value();
    m_lookups.erase(found);
    lookup->deadline.stop();
    QTimer::singleShot(0, this, [lookup] {});
    if (address.isEmpty() || m_window->deviceList()->indexOf(device) < 0)
        return;
    // resolve() makes entries only for this type. The address is set before the list is told, so a
    // change that leads back to resolve() stops there.
    static_cast<VisibleBonjourTessary *>(device)->setResolvedAddress(address);
    m_window->deviceList()->onDeviceInfoChanged(device);
}
