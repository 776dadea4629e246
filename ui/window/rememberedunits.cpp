/*
 * Keeps a stored list of unit addresses and shows a placeholder for each in the device list until
 * the unit itself answers. askAll() adds the placeholders and ask() sends each a query with a time
 * limit. A good answer goes to the window's newDeviceAddedByIP(), and when a VisibleBonjourTessary
 * with that address enters the list, onDeviceAdded() takes the placeholder out. The placeholders
 * are owned here and the list is given plain pointers, so each leaves the list before it is
 * destroyed.
 */
#include "rememberedunits.h"

#include "adminutilitywindow.h"
#include "bonjourinfo.h"
#include "bonjourinfoquery.h"
#include "devicelist.h"
#include "pixmaps.h"
#include "visiblebonjourtessary.h"

#include <QHostAddress>
#include <QSettings>
#include <QTimer>

namespace {
// The time limit of one ask, in milliseconds. It is read when an ask starts, so a change does not
// touch those under way.
int g_askMs = 10000;

QSettings settingsStore()
{
    return QSettings(QStringLiteral("Corvantide Design"), QStringLiteral("Tessary Setup"));
}
} // namespace

RememberedUnitDevice::RememberedUnitDevice(const QString &address, const QString &name, const QString &model)
    : m_address(address)
    , m_name(name.isEmpty() ? address : name)
    , m_model(model)
{
}

QString RememberedUnitDevice::familyName() const
{
    return QStringLiteral("Tessary");
}

QString RememberedUnitDevice::stateText() const
{
    return m_asking ? RememberedUnits::tr("Asking…") : RememberedUnits::tr("Not answering");
}

QPixmap RememberedUnitDevice::galleryImage() const
{
    return Pixmaps::load(QStringLiteral(":/NoDevice"));
}

RememberedUnits::RememberedUnits(AdminUtilityWindow *window)
    : QObject(window)
    , m_window(window)
    , m_list(window->deviceList())
{
    connect(window->deviceList(), &DeviceList::deviceListAdded, this, &RememberedUnits::onDeviceAdded);
    connect(window, &AdminUtilityWindow::deviceAddedByAddress, this, &RememberedUnits::onAddedByAddress);
}

RememberedUnits::~RememberedUnits()
{
    // The placeholders leave a list that is still there before they go.
    if (m_list) {
        for (const auto &p : m_placeholders)
            m_list->onDeviceRemoved(p.get());
    }
}

int RememberedUnits::askMs()
{
    return g_askMs;
}

void RememberedUnits::setAskMsForTesting(int ms)
{
    g_askMs = ms;
}

QString RememberedUnits::settingsKey()
{
    return QStringLiteral("rememberedUnits");
}

// Reads the settings anew on each call, so callers see the last state stored. QHostAddress does
// not resolve names, so entries with a host name or an empty address are left out.
QList<RememberedUnits::Entry> RememberedUnits::stored()
{
    QSettings settings = settingsStore();
    QList<Entry> entries;
    const int n = settings.beginReadArray(settingsKey());
    for (int i = 0; i < n; ++i) {
        settings.setArrayIndex(i);
        Entry e{settings.value(QStringLiteral("address")).toString(), settings.value(QStringLiteral("name")).toString(),
                settings.value(QStringLiteral("model")).toString()};
        // A hand-edited store may hold anything: only single-host addresses are asked.
        if (!QHostAddress(e.address).isNull())
            entries.append(e);
    }
    settings.endArray();
    return entries;
}

void RememberedUnits::store(const QList<Entry> &entries)
{
    QSettings settings = settingsStore();
    // Cleared first, because writing a shorter array over a longer one leaves the old tail behind:
    // going from 3 entries to 2 would keep the third one's values in the store.
    settings.remove(settingsKey());
    settings.beginWriteArray(settingsKey(), entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("address"), entries.at(i).address);
        settings.setValue(QStringLiteral("name"), entries.at(i).name);
        settings.setValue(QStringLiteral("model"), entries.at(i).model);
    }
    settings.endArray();
    settings.sync();
}

// The address is the key. An entry equal to the stored one writes nothing, a new name or model is
// written in place, and only a new address is appended and announced with changed().
void RememberedUnits::remember(const Entry &entry)
{
    QList<Entry> entries = stored();
    for (Entry &e : entries) {
        if (e.address == entry.address) {
            if (e.name == entry.name && e.model == entry.model)
                return;
            e = entry;
            store(entries);
            return;
        }
    }
    entries.append(entry);
    store(entries);
    emit changed();
}

void RememberedUnits::forget(const QString &address)
{
    QList<Entry> entries = stored();
    // Runs backwards so that a removal does not shift the entries still to be looked at, and goes
    // through them all, as the store may hold an address twice.
    for (int i = entries.size() - 1; i >= 0; --i) {
        if (entries.at(i).address == address)
            entries.removeAt(i);
    }
    store(entries);
    for (auto it = m_placeholders.begin(); it != m_placeholders.end(); ++it) {
        if ((*it)->address() == address) {
            // Taken out of m_placeholders before the list is told, so placeholder() no longer
            // finds it during the removal, while gone keeps the object alive until
            // onDeviceRemoved() has returned.
            std::unique_ptr<RememberedUnitDevice> gone = std::move(*it);
            m_placeholders.erase(it);
            m_window->deviceList()->onDeviceRemoved(gone.get());
            // The iterator is no longer valid after erase(), so the loop must end here.
            break;
        }
    }
    emit changed();
}

RememberedUnitDevice *RememberedUnits::placeholder(const QString &address) const
{
    for (const auto &p : m_placeholders) {
        if (p->address() == address)
            return p.get();
    }
    return nullptr;
}

// Gives an address for a placeholder, or for a network unit whose address is stored. Other
// devices, such as a unit found on the network but never remembered, give an empty string.
QString RememberedUnits::addressOf(const VisibleDevice *device) const
{
    if (const auto *p = dynamic_cast<const RememberedUnitDevice *>(device))
        return p->address();
    if (const auto *network = dynamic_cast<const VisibleBonjourTessary *>(device)) {
        const QString address = network->bonjourInfo().ipAddress;
        if (address.isEmpty())
            return QString();
        for (const Entry &e : stored()) {
            if (e.address == address)
                return address;
        }
    }
    return QString();
}

// May be called again at any time: addresses with a placeholder or a listed unit are passed over.
// Asking a placeholder once more is the work of askAgain().
void RememberedUnits::askAll()
{
    for (const Entry &e : stored()) {
        if (placeholder(e.address))
            continue;
        bool listed = false;
        DeviceList *list = m_window->deviceList();
        for (int i = 0; i < list->count() && !listed; ++i) {
            const auto *network = dynamic_cast<const VisibleBonjourTessary *>(list->device(i));
            listed = network && network->bonjourInfo().ipAddress == e.address;
        }
        if (listed)
            continue;
        m_placeholders.push_back(std::make_unique<RememberedUnitDevice>(e.address, e.name, e.model));
        // The object has its own allocation, so this pointer stays good when m_placeholders grows.
        RememberedUnitDevice *device = m_placeholders.back().get();
        list->addDevice(device, this);
        ask(device);
    }
}

void RememberedUnits::askAgain(const QString &address)
{
    if (RememberedUnitDevice *device = placeholder(address))
        ask(device);
}

void RememberedUnits::ask(RememberedUnitDevice *device)
{
    device->setAsking(true);
    m_window->deviceList()->onDeviceInfoChanged(device);
    auto *query = new BonjourInfoQuery(this);
    const QString address = device->address();
    // The query itself asks until cancelled; a remembered unit gets a bounded
    // number of questions, then is listed as not answering.
    auto *bound = new QTimer(query);
    // The timer is a child of the query and is destroyed with it, so the other paths need not stop
    // it.
    bound->setSingleShot(true);
    // Holds the address and not the device, since the placeholder may be forgotten or replaced
    // while the query runs. placeholder() then gives null and nothing is touched.
    connect(bound, &QTimer::timeout, this, [this, query, address] {
        query->cancel();
        disconnect(query, nullptr, this, nullptr);
        query->deleteLater();
        if (RememberedUnitDevice *still = placeholder(address)) {
            still->setAsking(false);
            m_window->deviceList()->onDeviceInfoChanged(still);
        }
    });
    bound->start(g_askMs);
    connect(query, &BonjourInfoQuery::bonjourInfoQueryReceived, this, [this, query, address](bool ok) {
        // Disconnected first, so a query is handled once even if it reports again. The delete is
        // deferred because the query is the sender of this signal and its info() is still read
        // below.
        disconnect(query, nullptr, this, nullptr);
        query->deleteLater();
        if (ok) {
            // The family's unit takes the placeholder's place (onDeviceAdded).
            m_window->newDeviceAddedByIP(query->info());
        }
        // Still found when the answer was a failure or when no unit with this address has entered
        // the list; the placeholder then shows as not answering.
        if (RememberedUnitDevice *still = placeholder(address)) {
            still->setAsking(false);
            m_window->deviceList()->onDeviceInfoChanged(still);
        }
    });
    // A query that could not start is not waited for: the placeholder changes to not answering at
    // once instead of after the time limit.
    if (!query->queryAt(QHostAddress(address))) {
        query->deleteLater();
        device->setAsking(false);
        m_window->deviceList()->onDeviceInfoChanged(device);
    }
}

void RememberedUnits::onAddedByAddress(const BonjourInfo &info)
{
    // Only what the user added is remembered: units handed to a family some
    // other way (tools, tests) never make the next start ask an address.
    DeviceList *list = m_window->deviceList();
    // Name and model are taken from the unit in the list, so an address with no listed unit is not
    // remembered.
    for (int i = 0; i < list->count(); ++i) {
        const auto *network = dynamic_cast<const VisibleBonjourTessary *>(list->device(i));
        if (network && network->bonjourInfo().ipAddress == info.ipAddress && !info.ipAddress.isEmpty()) {
            remember({info.ipAddress, network->name(), network->modelName()});
            return;
        }
    }
}

void RememberedUnits::onDeviceAdded(VisibleDevice *device)
{
    const auto *network = dynamic_cast<const VisibleBonjourTessary *>(device);
    if (!network)
        return;
    const QString address = network->bonjourInfo().ipAddress;
    if (address.isEmpty())
        return;
    for (auto it = m_placeholders.begin(); it != m_placeholders.end(); ++it) {
        if ((*it)->address() == address) {
            // Follows the same order as forget(): out of m_placeholders, out of the list, then
            // destroyed. The stored entry stays, so a later askAll() can ask this address again.
            std::unique_ptr<RememberedUnitDevice> answered = std::move(*it);
            m_placeholders.erase(it);
            m_window->deviceList()->onDeviceRemoved(answered.get());
            break;
        }
    }
}
