// "Update Software" of the Units menu over units attached by USB, through
// libusb against emulated units: both models are updated when their software
// is older than the package, one at a time with their progress; an erase that
// never ends is a failed row with its sentence, and the next unit still goes.

#include "../ui/windowfixture.h"
#include "devicelistview.h"
#include "embeddedfonts.h"
#include "firmwareverdict.h"
#include "resultspanel.h"
#include "tessaryxmegafirmware.h"
#include "unitjob.h"
#include "unitrun.h"
#include "unitsmenu.h"
#include "usbprogram.h"
#include "xmegafirmwarestage.h"

#include <QAbstractButton>
#include <QAction>
#include <QMessageBox>
#include <QTreeView>

namespace {

// The model's package record, with its first image one version older when asked.
QByteArray record(uint16_t product, bool older)
{
    TessaryXmegaFirmware package(product, true);
    FirmwareInfoRecord info = package.Info();
    if (older)
        info.entries[0].imageVersion -= 1;
    uint8_t bytes[FirmwareInfoRecord::Size];
    info.toBytes(bytes);
    return QByteArray(reinterpret_cast<char *>(bytes), sizeof bytes);
}

// The package's internal versions, as a unit that carries it reports them.
QString packageVersions(int model)
{
    return FirmwareVersions::textOf(
        TessaryXmegaFirmware(model == Patchora::ModelTessary4 ? 0xBDD2 : 0xBD9E, true).Info());
}

} // namespace

class TestUsbUnitsUpdate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Patchora::registerMetaTypes();
        EmbeddedFonts::registerAll();
        WindowTest::prepareEnvironment();
        // Short bounds, so that the unit busy for ever fails within the test's time.
        XmegaFirmwareStage::PollLimits limits;
        limits.eraseBaseMs = 1500;
        limits.erasePerSectorMs = 0;
        XmegaFirmwareStage::setPollLimits(limits);
    }
    void eachOlderUnitInTurn();
    void closingTheWindowWaitsForTheUpdate();
};

void TestUsbUnitsUpdate::eachOlderUnitInTurn()
{
    UsbTest::PluggedUnit older16("model=16,serial=OLD16");
    UsbTest::PluggedUnit stuck4("model=4,serial=STUCK4,busy=forever,busy-at=erase");
    UsbTest::PluggedUnit current16("model=16,serial=CUR16");
    older16->model().setFirmwareRecord(record(0xBD9E, true));
    stuck4->model().setFirmwareRecord(record(0xBDD2, true));
    current16->model().setFirmwareRecord(record(0xBD9E, false));

    UsbTest::UsbProgram program;
    program.family.start();
    QList<VisibleDevice *> units;
    QVERIFY(UsbTest::waitFor(
        [&] {
            units.clear();
            for (VisibleTessary *d : program.family.devices())
                if (d->isIdentified())
                    units << d;
            return units.size() == 3;
        },
        5000));
    // The family's order is the bus's; each row is told apart by what its unit runs.
    const auto rowOf = [&](const QList<UnitJob *> &jobs, int model, bool older) -> UnitJob * {
        for (UnitJob *job : jobs) {
            auto *unit = static_cast<VisibleTessary *>(job->unit());
            if (unit->modelId() == model && (unit->internalVersion() != packageVersions(model)) == older)
                return job;
        }
        return nullptr;
    };
    const QList<UnitJob *> jobs = UpdateSoftwareJob::jobsFor(units);
    UnitJob *done = rowOf(jobs, Patchora::ModelTessary16, true);
    UnitJob *failed = rowOf(jobs, Patchora::ModelTessary4, true);
    UnitJob *current = rowOf(jobs, Patchora::ModelTessary16, false);
    QVERIFY(done && failed && current);
    QVERIFY(done->mustFinish() && failed->mustFinish());

    UnitRun run("Update Software", jobs, 1, nullptr);
    int most = 0;
    QList<int> progress;
    connect(&run, &UnitRun::jobChanged, this, [&](int i) {
        most = qMax(most, run.count(UnitJob::Working));
        if (run.jobs().at(i) == done && done->state() == UnitJob::Working)
            progress << done->progress();
    });
    run.start();
    QVERIFY(UsbTest::waitFor([&] { return !run.isRunning(); }, 60000));
    QCOMPARE(most, 1);
    QVERIFY(!progress.isEmpty());
    QVERIFY2(progress.last() >= 90, qPrintable(QString::number(progress.last())));

    QCOMPARE(done->state(), UnitJob::Done);
    QCOMPARE(done->detail(), QString("The software was written; the unit restarted with it."));
    QCOMPARE(failed->state(), UnitJob::Failed);
    QVERIFY2(failed->detail().startsWith("The update did not complete; update the unit again before using it. "
                                         "The loader said: \"Chip 0 offset 0: ERROR: Eeprom erase did not end"),
             qPrintable(failed->detail()));
    QCOMPARE(current->state(), UnitJob::Unchanged);
    QCOMPARE(current->detail(), QString("Left out: It runs the software of this program's package already."));

    // The updated unit carries the package, as it told after its restart.
    auto *updated = static_cast<VisibleUSBTessary *>(done->unit());
    QCOMPARE(updated->internalVersion(), packageVersions(Patchora::ModelTessary16));
}

void TestUsbUnitsUpdate::closingTheWindowWaitsForTheUpdate()
{
    UsbTest::PluggedUnit plugged("model=4,serial=CLOSE4");
    plugged->model().setFirmwareRecord(record(0xBDD2, true));
    WindowTest::Window w;
    QVERIFY(UsbTest::waitFor(
        [&] { return w.list()->count() == 1 && static_cast<VisibleTessary *>(w.list()->device(0))->isIdentified(); },
        5000));
    w->onListViewSelected();
    auto *list = qobject_cast<DeviceListView *>(w->listView());
    list->view()->setFocus();
    QTest::keyClick(list->view(), Qt::Key_A, Qt::ControlModifier);
    UnitsMenu *units = w->unitsMenu();
    units->updateSoftwareAction()->trigger();
    QVERIFY(UsbTest::waitFor([&] { return units->messageBox() && units->messageBox()->isVisible(); }));
    QVERIFY2(units->messageBox()->text().startsWith("1 unit runs older software"),
             qPrintable(units->messageBox()->text()));
    for (QAbstractButton *button : units->messageBox()->buttons())
        if (button->text() == "Update")
            button->click();
    ResultsPanel *panel = units->resultsPanel();
    QVERIFY(UsbTest::waitFor([&] { return panel->run() && panel->run()->count(UnitJob::Working) == 1; }));
    UnitJob *job = panel->run()->jobs().at(0);

    // Closing in the middle asks; "Close When Done" closes once the update has ended.
    w->close();
    QVERIFY(w->isVisible());
    QVERIFY(UsbTest::waitFor([&] { return units->messageBox() && units->messageBox()->isVisible(); }));
    QCOMPARE(units->messageBox()->windowTitle(), QString("Software update in progress"));
    QAbstractButton *later = nullptr;
    for (QAbstractButton *button : units->messageBox()->buttons())
        later = button->text() == "Close When Done" ? button : later;
    QVERIFY(later);
    later->click();
    QVERIFY(UsbTest::waitFor([&] { return !w->isVisible(); }, 30000));
    QCOMPARE(job->state(), UnitJob::Done);
    QCOMPARE(static_cast<VisibleTessary *>(job->unit())->internalVersion(), packageVersions(Patchora::ModelTessary4));
}

TESSARY_USB_TEST_MAIN(TestUsbUnitsUpdate, QApplication)
#include "tst_usbunitsupdate.moc"
