#include "windowfixture.h"

#include "../discovery/netnsfixture.h"
#include "bonjourdiscovery.h"
#include "devicelistmodel.h"
#include "devicelistview.h"
#include "flatimagebutton.h"
#include "simunit.h"
#include "styledlabel.h"
#include "unitdiscoveryservices.h"
#include "visibledeviceswidget.h"

#include <QProcess>

using WindowTest::Window;

// The window finds units through the real DNS-SD daemon of the private
// namespace, and keeps working, saying so once, when the daemon stops.
class tst_WindowDiscovery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void publishedUnitsReachGalleryAndList();
    void daemonStoppingIsSaidOnce();

private:
    std::unique_ptr<Sim::SimUnit> publish(const QString &name, int port, const QString &id);
};

void tst_WindowDiscovery::initTestCase()
{
    TESSARY_REQUIRE_NETNS();
    WindowTest::prepareEnvironment();
    Sim::registerDiscoveryServiceKeys();
}

std::unique_ptr<Sim::SimUnit> tst_WindowDiscovery::publish(const QString &name, int port, const QString &id)
{
    Sim::UnitOptions options;
    QString error;
    if (!Sim::parseUnitSpec(QString("model=16,address=127.0.0.2,port=%1,name=%2,id=%3").arg(port).arg(name, id),
                            Sim::UnitOptions(), options, &error))
        qFatal("bad unit spec: %s", qPrintable(error));
    // The emulator takes loopback addresses only; in the namespace the unit
    // listens where DNS-SD resolution leads.
    options.address = QHostAddress(QString::fromLatin1(qgetenv("TESSARY_NETNS_ADDRESS")));
    auto unit = std::make_unique<Sim::SimUnit>(options);
    Sim::addDiscoveryServices(*unit, true);
    if (!unit->start(&error))
        qFatal("unit did not start: %s", qPrintable(error));
    return unit;
}

void tst_WindowDiscovery::publishedUnitsReachGalleryAndList()
{
    Window w(nullptr, true);
    QVERIFY(w->discovery()->isBrowsing());
    QVERIFY(w->notices().isEmpty());
    auto first = publish("Studio B", 9990, "00aa11bb2201");
    auto second = publish("Studio A", 9991, "00aa11bb2202");
    QTRY_COMPARE_WITH_TIMEOUT(w.list()->count(), 2, 20000);
    // Sorted by name; the selection stays with whichever arrived first.
    QCOMPARE(w.list()->device(0)->name(), QString("Studio A"));
    QCOMPARE(w->gallery()->titleLabel()->text(), w.list()->selected()->name());
    auto *list = qobject_cast<DeviceListView *>(w->listView());
    QCOMPARE(list->model()->index(1, DeviceListModel::NameColumn).data().toString(), QString("Studio B"));
    QCOMPARE(list->model()->index(1, DeviceListModel::ConnectionColumn).data().toString(), QString("Network"));
    // Found by DNS-SD, and still shown with the address it resolves to, in the
    // list and beside the model in the gallery.
    const QString address = QString::fromLatin1(qgetenv("TESSARY_NETNS_ADDRESS"));
    QTRY_COMPARE_WITH_TIMEOUT(list->model()->index(1, DeviceListModel::AddressColumn).data().toString(), address,
                              10000);
    QTRY_VERIFY(w->gallery()->modelLabel()->text().endsWith(address));

    // Withdrawn: the unit leaves gallery and list.
    second.reset();
    QTRY_COMPARE_WITH_TIMEOUT(w.list()->count(), 1, 20000);
    QCOMPARE(w->gallery()->titleLabel()->text(), QString("Studio B"));
    QCOMPARE(list->model()->rowCount(), 1);
}

void tst_WindowDiscovery::daemonStoppingIsSaidOnce()
{
    Window w(nullptr, true);
    QVERIFY(w->discovery()->isBrowsing());
    auto unit = publish("Studio C", 9992, "00aa11bb2203");
    QTRY_COMPARE_WITH_TIMEOUT(w.list()->count(), 1, 20000);
    // The namespace's own daemon, started for this test by netns-run.
    QCOMPARE(QProcess::execute("avahi-daemon", {"--kill"}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(w->notices().size(), 1, 10000);
    QVERIFY(w->notices().first().startsWith("Network discovery stopped"));
    QVERIFY(w->gallery()->noticeLabel()->isVisible());
    QTest::qWait(500);
    QCOMPARE(w->notices().size(), 1);
    // What was found stays.
    QCOMPARE(w.list()->count(), 1);
}

QTEST_MAIN(tst_WindowDiscovery)
#include "tst_windowdiscovery.moc"
