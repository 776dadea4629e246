#pragma once
// All visible devices of all families in display order, with one selected.

#include <QObject>
#include <vector>

class ProductFamily;
class VisibleDevice;

class DeviceList : public QObject {
    Q_OBJECT

public:
    explicit DeviceList(QObject *parent = nullptr);

    int count() const { return int(m_entries.size()); }
    VisibleDevice *device(int index) const;
    VisibleDevice *selected() const { return m_selected; }
    int selectedIndex() const { return indexOf(m_selected); }
    int indexOf(VisibleDevice *device) const;
    void select(int index);
    void selectNext();
    void selectPrevious();
    ProductFamily *familyOf(VisibleDevice *device) const;

    // Adds a device on behalf of a family; the slot does the same for the
    // family that sent the signal.
    void addDevice(VisibleDevice *device, ProductFamily *family);

signals:
    void deviceListAdded(VisibleDevice *device);
    void deviceListRemoved(VisibleDevice *device);
    void deviceListSelected(VisibleDevice *device);
    void deviceListChanged(VisibleDevice *device);

public slots:
    void onDeviceAdded(VisibleDevice *device);
    void onDeviceRemoved(VisibleDevice *device);
    void onDeviceInfoChanged(VisibleDevice *device);

private:
    struct Entry {
        VisibleDevice *device;
        ProductFamily *family;
    };

    size_t sortedPlace(VisibleDevice *device) const;

    std::vector<Entry> m_entries;
    VisibleDevice *m_selected = nullptr;
    bool m_sorted = true;
};
