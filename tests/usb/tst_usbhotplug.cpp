// Hot-plug through the whole chain: libusb's news, the family's window on
// the GUI thread, the process notifier, device API objects of the model.
// Rapid plugging leaves nothing behind.

#include "devicechangemessage.h"
#include "faketessary.h"
#include "recordingfamily.h"
#include "tessarynotifier.h"
#include "usbfixture.h"

#include <QGuiApplication>
#include <QtTest>

#include <set>

using CVT::TessaryAPI::ITessary;

namespace {

// What the application would keep: the device API objects now present.
struct Present {
    std::set<ITessary *> devices; // one reference each
    int arrivals = 0;
    int removals = 0;
    QList<int> products;
};

void onArrival(ITessary *api, void *user)
{
    auto *p = static_cast<Present *>(user);
    api->AddRef();
    p->devices.insert(api);
    ++p->arrivals;
    int id = 0;
    api->GetProductId(&id);
    p->products << id;
}

void onRemoval(ITessary *api, void *user)
{
    auto *p = static_cast<Present *>(user);
    if (p->devices.erase(api))
        api->Release();
    ++p->removals;
}

// A family whose device-change messages go to the process notifier.
struct Chain {
    RecordingFamily family;
    Present present;
    CVT::TessaryAPI::ITessaryNotifier *notifier = CVT::TessaryAPI::CreateTessaryNotifier(&FakeTessary::create);

    Chain()
    {
        family.handler = [this](uint32_t event, const CVT::USB::DeviceBroadcast *b) {
            return notifier->HandleDeviceChange(event, b);
        };
        notifier->Start(onArrival, &present, onRemoval, &present, family.nativeWindowHandle());
    }
    ~Chain()
    {
        notifier->Release();
        for (ITessary *api : present.devices)
            api->Release();
    }
};

} // namespace

class TestUsbHotplug : public QObject {
    Q_OBJECT

private slots:
    void arrivalAndRemovalReachTheFamilyOnTheGuiThread();
    void reArrivalIsANewDevice();
    void unitGoneBeforeItsArrivalIsHandled();
    void rapidPlugging();
};

void TestUsbHotplug::arrivalAndRemovalReachTheFamilyOnTheGuiThread()
{
    Chain chain;
    QCOMPARE(chain.present.arrivals, 0);
    auto *a = UsbTest::bus()->addUnit(UsbTest::options("model=16,serial=H16"));
    auto *b = UsbTest::bus()->addUnit(UsbTest::options("model=4,serial=H4"));
    auto *foreign = UsbTest::bus()->addUnit(UsbTest::options("model=4,serial=HF,product=0x1234"));
    QString error;
    QVERIFY(a->plug(&error) && b->plug(&error) && foreign->plug(&error));
    QVERIFY(UsbTest::waitFor([&] { return chain.present.arrivals == 2; }));
    std::sort(chain.present.products.begin(), chain.present.products.end());
    QCOMPARE(chain.present.products, QList<int>({0xBD9E, 0xBDD2}));
    a->unplug();
    QVERIFY(UsbTest::waitFor([&] { return chain.present.removals == 1; }));
    b->unplug();
    foreign->unplug();
    QVERIFY(UsbTest::waitFor([&] { return chain.present.removals == 2; }));
    QVERIFY(chain.present.devices.empty());
    QVERIFY(chain.family.messages >= 4);
    QVERIFY(chain.family.allOnGuiThread);
}

void TestUsbHotplug::reArrivalIsANewDevice()
{
    Chain chain;
    auto *unit = UsbTest::bus()->addUnit(UsbTest::options("model=16,serial=RA1"));
    QString error;
    QVERIFY(unit->plug(&error));
    QVERIFY(UsbTest::waitFor([&] { return chain.present.arrivals == 1; }));
    XmegaUSBDevice *firstUnit = static_cast<FakeTessary *>(*chain.present.devices.begin())->unit;
    firstUnit->AddRef(); // kept past its removal, as a card might
    unit->unplug();
    QVERIFY(unit->plug(&error));
    QVERIFY(UsbTest::waitFor([&] { return chain.present.arrivals == 2 && chain.present.removals == 1; }));
    QCOMPARE(int(chain.present.devices.size()), 1);
    ITessary *second = *chain.present.devices.begin();
    // The old unit's objects fail; the new one answers.
    uint8_t byte = 0;
    QVERIFY(static_cast<FakeTessary *>(second)->unit != firstUnit);
    QVERIFY(!firstUnit->readRegisters(0, 1, &byte));
    firstUnit->Release();
    QVERIFY(static_cast<FakeTessary *>(second)->unit->readRegisters(0, 1, &byte));
    QCOMPARE(byte, uint8_t(0x2A));
    unit->unplug();
}

void TestUsbHotplug::unitGoneBeforeItsArrivalIsHandled()
{
    Chain chain;
    auto *gone = UsbTest::bus()->addUnit(UsbTest::options("model=16,serial=G1"));
    auto *marker = UsbTest::bus()->addUnit(UsbTest::options("model=4,serial=G2"));
    QString error;
    QVERIFY(gone->plug(&error));
    gone->unplug(); // before the event loop ran: its news may come, or not at all
    QVERIFY(marker->plug(&error));
    // News arrives in order: once the second unit is here, the first one's is through.
    QVERIFY(UsbTest::waitFor([&] { return chain.present.products.contains(0xBDD2); }));
    QCOMPARE(int(chain.present.devices.size()), 1);
    QCOMPARE(chain.present.arrivals - chain.present.removals, 1);
    marker->unplug();
    QVERIFY(UsbTest::waitFor([&] { return chain.present.devices.empty(); }));
}

void TestUsbHotplug::rapidPlugging()
{
    Chain chain;
    auto *a = UsbTest::bus()->addUnit(UsbTest::options("model=16,serial=L16"));
    auto *b = UsbTest::bus()->addUnit(UsbTest::options("model=4,serial=L4"));
    QString error;
    for (int round = 0; round < 15; ++round) {
        QVERIFY(a->plug(&error));
        QVERIFY(b->plug(&error));
        if (round % 3 == 0) // sometimes both arrive before they leave
            QVERIFY(UsbTest::waitFor([&] { return chain.present.devices.size() == 2; }));
        QCoreApplication::processEvents();
        a->unplug();
        b->unplug();
    }
    QVERIFY(UsbTest::waitFor(
        [&] { return chain.present.devices.empty() && chain.present.arrivals == chain.present.removals; }));
    QVERIFY(chain.present.arrivals >= 10);
    QVERIFY(chain.family.allOnGuiThread);
    // One more arrival after the storm is announced once.
    QVERIFY(a->plug(&error));
    QVERIFY(UsbTest::waitFor([&] { return chain.present.devices.size() == 1; }));
    const int arrivals = chain.present.arrivals;
    QTest::qWait(50);
    QCOMPARE(chain.present.arrivals, arrivals);
    a->unplug();
    QVERIFY(UsbTest::waitFor([&] { return chain.present.devices.empty(); }));
}

TESSARY_USB_TEST_MAIN(TestUsbHotplug, QGuiApplication)
#include "tst_usbhotplug.moc"
