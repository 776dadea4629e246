#pragma once
// Looks up the address of each unit found by DNS-SD, once, so that the list
// and the gallery show every network unit's address. Only while the window's
// discovery browses: a window that must not ask the network asks nothing.

#include <QHash>
#include <QObject>
#include <memory>

class AdminUtilityWindow;
class BonjourHostnameLookup;
class BonjourResolver;
class VisibleDevice;

class UnitAddresses : public QObject {
    Q_OBJECT
public:
    explicit UnitAddresses(AdminUtilityWindow *window);
    ~UnitAddresses() override;

    // Starts the lookup of a unit's address unless it has one or one runs.
    void resolve(VisibleDevice *device);
    int runningLookups() const { return m_lookups.size(); }

private:
    struct Lookup;
    void done(VisibleDevice *device, const QString &address);

    AdminUtilityWindow *m_window;
    QHash<VisibleDevice *, std::shared_ptr<Lookup>> m_lookups;
};
