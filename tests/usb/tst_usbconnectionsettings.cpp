// The table of settings over USB: through the real libusb against an emulated
// unit, every row the USB link can change is written and read back through
// TessaryUSBConnection, and every other row is refused before anything is
// written; the setters without registers report the edit as refused.

#include "apichain.h"
#include "keywordtable.h"
#include "tessarymodel.h"
#include "tessaryusbconnection.h"
#include "unitsettings.h"
#include "visibleusbtessary.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace Patchora;

namespace {

// A value the unit does not hold yet (`held` is its value now).
QString otherValue(const TessaryConnection &c, const UnitSetting &s, const QString &held)
{
    // Only the on/off, format, protocol and address cases look at held: "on" gives "off", and
    // anything else, an empty string included, gives "on". The other kinds return fixed text,
    // which differs as long as the unit does not start out with it.
    switch (s.kind) {
    case UnitSetting::Text:
        return QStringLiteral("USB name");
    case UnitSetting::OnOff:
    case UnitSetting::NetworkOnOff:
        return held == QLatin1String("on") ? QStringLiteral("off") : QStringLiteral("on");
    case UnitSetting::Format:
        // Takes the first format of this model whose word differs from held. If there is none, the
        // switch is left and "3" is returned.
        for (OutputFormat f : TessaryModel::outputFormats(c.modelId())) {
            if (TessaryModel::outputFormatWord(f) != held)
                return TessaryModel::outputFormatWord(f);
        }
        break;
    case UnitSetting::SerialProtocol:
        return held == QLatin1String("client") ? QStringLiteral("server") : QStringLiteral("client");
    case UnitSetting::NetworkAddress:
        return held == QLatin1String("10.20.30.40") ? QStringLiteral("10.20.30.41") : QStringLiteral("10.20.30.40");
    case UnitSetting::PortLabels:
        return QStringLiteral("Cam");
    default:
        break;
    }
    return QStringLiteral("3");
}

// Members are built in the order they are declared: the unit is plugged before the chain waits for
// it. They go in reverse order, so the connection ends before the view it points to, and both
// before the chain. If no device arrives, connection stays null, which the tests check first.
struct OpenedUnit {
    explicit OpenedUnit(const QString &spec) : plugged(spec), api(chain.waitForDevice())
    {
        if (!api)
            return;
        view = std::make_unique<VisibleUSBTessary>(api);
        // Identified before the connection is made, because the connection keeps the name the view
        // has at that moment.
        view->identify();
        connection = std::make_unique<TessaryUSBConnection>(view.get());
    }
    UsbTest::PluggedUnit plugged;
    ApiChain chain;
    CVT::TessaryAPI::ITessary *api;
    std::unique_ptr<VisibleUSBTessary> view;
    std::unique_ptr<TessaryUSBConnection> connection;
};

QStringList registerWrites(const QStringList &log)
{
    // Keeps the host-to-device requests (type 0x41) with request 0x52, the register write.
    // Register reads and bulk entries drop out.
    return log.filter(QRegularExpression("^41 52 "));
}

} // namespace

class TestUsbConnectionSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerMetaTypes(); }
    void everyRowOverUsb_data();
    void everyRowOverUsb();
    void settersWithoutRegistersRefuse();
};

void TestUsbConnectionSettings::everyRowOverUsb_data()
{
    // The row travels as an index into UnitSettings::all() and is looked up again in the test.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("model");
    for (size_t i = 0; i < UnitSettings::all().size(); ++i) {
        // Access is asked of an open connection, so each row is tried on both models.
        for (int model : {16, 4})
            QTest::addRow("%s, Tessary %d", UnitSettings::all()[i].option, model) << int(i) << model;
    }
}

void TestUsbConnectionSettings::everyRowOverUsb()
{
    QFETCH(int, row);
    QFETCH(int, model);
    const UnitSetting &s = UnitSettings::all().at(size_t(row));
    OpenedUnit unit(QString("model=%1,serial=S%2").arg(model).arg(row));
    QVERIFY(unit.connection);
    TessaryUSBConnection &c = *unit.connection;
    QList<UnitSettings::Edit> edits;
    // An address can only be set while the unit uses a static one, so DHCP is switched off by an
    // earlier edit of the same list.
    if (s.kind == UnitSetting::NetworkAddress)
        edits.append({UnitSettings::forOption("dhcp"), 0, "off"});
    const QString held = UnitSettings::currentValue(c, s, 1);
    // Label rows address port 1; the others carry 0 as their number.
    const UnitSettings::Edit edit{&s, s.kind == UnitSetting::PortLabels ? 1 : 0, otherValue(c, s, held)};
    edits.append(edit);
    const QString problem = UnitSettings::editsProblem(c, edits);
    // Drops what opening, reading and checking logged, so the writes found below come from
    // applyChanges.
    unit.plugged->model().clearRequestLog();
    // A row without the USB bit must already be stopped by editsProblem; the test returns before
    // anything is applied.
    if (!(s.access(c) & TessaryConnection::UsbAccess)) {
        QVERIFY2(!problem.isEmpty(), "a row the USB link cannot change passed its checks");
        return;
    }
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    UnitSettings::applyChanges(c, UnitSettings::changesFor(c, edits));
    QVERIFY(!registerWrites(unit.plugged->model().requestLog()).isEmpty());
    if (s.kind == UnitSetting::Text) {
        // The connection keeps the name it was opened with; the unit's is read anew.
        QVERIFY(unit.view->identify());
        QCOMPARE(unit.view->name(), edit.value);
    } else {
        QCOMPARE(UnitSettings::currentValue(c, s, edit.number), edit.value);
    }
}

void TestUsbConnectionSettings::settersWithoutRegistersRefuse()
{
    OpenedUnit unit("model=4,serial=NR1");
    QVERIFY(unit.connection);
    TessaryUSBConnection &c = *unit.connection;
    // Listens before the first setter runs, since refusals are collected as they are emitted.
    QSignalSpy refused(&c, &TessaryConnection::changeRefusedSignal);
    unit.plugged->model().clearRequestLog();
    c.setLabels(Input, {{0, "Cam"}});
    c.setLabels(Output, {{0, "View"}});
    c.setLocks(Output, {{0, ForceUnlock}});
    c.setAudioSource(1);
    c.setSoloSource(1);
    c.setSerialDirections({{0, Auto}});
    c.setLabels(Input, {}); // nothing to refuse
    QStringList headers;
    for (const QList<QVariant> &a : refused)
        headers << a.at(0).toString();
    // Seven calls give six refusals: the empty label list reports nothing, while the audio and the
    // solo source both report under the routing header.
    QCOMPARE(headers, (QStringList{"INPUT LABELS:", "OUTPUT LABELS:", "VIDEO OUTPUT LOCKS:", "VIDEO OUTPUT ROUTING:",
                                   "VIDEO OUTPUT ROUTING:", "SERIAL PORT DIRECTIONS:"}));
    // A refusal must come before the bus is touched, so the log holds no register write.
    QCOMPARE(registerWrites(unit.plugged->model().requestLog()), QStringList());
}

TESSARY_USB_TEST_MAIN(TestUsbConnectionSettings, QGuiApplication)
#include "tst_usbconnectionsettings.moc"
