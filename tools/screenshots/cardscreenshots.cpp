// The product card's pages as a user meets them: connecting, the Configure
// tab of a unit on the network (its read-only groups), the same tab over an
// editable link with an invalid address, and the notices of a lost unit and
// of edits that were not saved. Network pages come from an emulated unit on
// a free loopback port; the editable link is an in-memory stand-in.

#include "cardscreenshots.h"
#include "screenshottool.h"

#include "bonjourinfo.h"
#include "bonjourtxtkeys.h"
#include "cardfooter.h"
#include "cardpushbutton.h"
#include "commondialog.h"
#include "configurationsettings.h"
#include "connectionlostdialog.h"
#include "fakeusbconnection.h"
#include "functionaldescription.h"
#include "palette.h"
#include "settingslineedit.h"
#include "simlog.h"
#include "simunit.h"
#include "tessaryfamily.h"
#include "tessarynetworkconnection.h"
#include "tessaryproductcard.h"
#include "tessarysettingspage.h"
#include "visiblebonjourtessary.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QStackedWidget>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

const QString kGroup = QStringLiteral("Product card");

// The dark main window the card lies over.
class HostWindow : public QWidget {
public:
    HostWindow() { resize(780, 680); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Palette::Grey31);
    }
};

// A well-formed internal version that differs from the packages: the card
// offers the network update.
BonjourInfo recordFor(const QString &name, int modelId, const QString &address)
{
    BonjourInfo info(BonjourDevice(name.toUtf8(), "_corvantide._tcp.", "local."), address);
    info.txtRecord.insert(QLatin1String(BonjourTxt::InternalVersionKey),
                          QStringLiteral("01:00:00000000:00030006-02:00:02000000:00020101"));
    info.txtRecord.insert(QLatin1String(BonjourTxt::ClassKey), QLatin1String(BonjourTxt::TessaryClass));
    info.txtRecord.insert(QLatin1String(BonjourTxt::NameKey), QString::fromUtf8(Patchora::modelNameForId(modelId)));
    info.txtRecord.insert(QLatin1String(BonjourTxt::UniqueIdKey), QStringLiteral("7c2e0d0000ca2706"));
    return info;
}

// A unit on the network whose connection goes to the emulated unit's port.
class EmulatedTessary : public VisibleBonjourTessary {
public:
    EmulatedTessary(const BonjourInfo &info, quint16 port) : VisibleBonjourTessary(info), m_port(port) {}
    TessaryConnection *createConnection() override
    {
        auto *connection = new TessaryNetworkConnection(this);
        connection->setPort(m_port);
        connection->setAddressText(bonjourInfo().ipAddress);
        return connection;
    }

private:
    quint16 m_port;
};

// A unit whose every group can be edited, as over USB.
class EditableTessary : public VisibleBonjourTessary {
public:
    explicit EditableTessary(const BonjourInfo &info,
                             std::optional<FirmwareVerdict> verdict = FirmwareVerdict::UnitOlder)
        : VisibleBonjourTessary(info)
        , m_verdict(verdict)
    {
    }
    TessaryConnection *createConnection() override
    {
        auto *connection = new FakeUsbConnection;
        connection->unitName = name();
        connection->firmwareCurrent = m_verdict == FirmwareVerdict::Current;
        connection->verdict = m_verdict;
        return connection;
    }

private:
    std::optional<FirmwareVerdict> m_verdict;
};

std::unique_ptr<Sim::SimUnit> startUnit(const QString &spec)
{
    Sim::setLogEnabled(false);
    Sim::UnitOptions defaults;
    Sim::UnitOptions options;
    QString error;
    if (!Sim::parseUnitSpec(spec, defaults, options, &error)) {
        std::fprintf(stderr, "screenshots: bad unit: %s\n", qPrintable(error));
        return nullptr;
    }
    auto unit = std::make_unique<Sim::SimUnit>(options);
    if (!unit->start(&error)) {
        std::fprintf(stderr, "screenshots: the emulated unit did not start: %s\n", qPrintable(error));
        return nullptr;
    }
    return unit;
}

bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QTest::qWait(10);
    return done();
}

bool settingsShown(TessaryProductCard *card)
{
    return card->settingsPage() && card->pageStack()->currentWidget() == card->settingsPage();
}

} // namespace

void Screenshots::showConfigureTab(TessaryProductCard *card)
{
    TessarySettingsPage *page = card->settingsPage();
    if (!page)
        return;
    const int index = page->settingsTabs().indexOf(page->configurationSettings());
    if (index >= 0)
        page->setCurrentTab(index);
    settle();
}

void cardScreenshots()
{
    using Screenshots::save;

    // Connecting: the unit drops every link before its prelude is through.
    if (auto unit = startUnit(QStringLiteral("model=16,address=127.0.16.1,port=0,name=Studio B Multiview,"
                                             "close-after-prelude-bytes=30"))) {
        HostWindow window;
        EmulatedTessary device(
            recordFor(QStringLiteral("Studio B Multiview"), Patchora::ModelTessary16, unit->address().toString()),
            unit->port());
        auto *card = new TessaryProductCard(&device, nullptr, &window);
        window.show();
        card->show();
        waitFor([&] { return unit->connectionsAccepted() > 0; });
        save(&window, kGroup, QStringLiteral("Card-connecting"), QStringLiteral("Connecting to a unit"));
        delete card;
    }

    // Over the network: the name is editable, the network settings and the
    // serial protocol are shown with where they can be changed.
    if (auto unit = startUnit(QStringLiteral("model=16,address=127.0.16.2,port=0,name=Studio B Multiview"))) {
        HostWindow window;
        TessaryFamily family;
        EmulatedTessary device(
            recordFor(QStringLiteral("Studio B Multiview"), Patchora::ModelTessary16, unit->address().toString()),
            unit->port());
        auto *card = new TessaryProductCard(&device, &family, &window);
        window.show();
        card->show();
        if (waitFor([&] { return settingsShown(card); })) {
            Screenshots::showConfigureTab(card);
            save(&window, kGroup, QStringLiteral("Card-configure-network"),
                 QStringLiteral("Configure over the network: read-only network and serial groups"));

            // The unit goes away while the card is open.
            card->onDeviceRemoved(&device);
            save(&window, kGroup, QStringLiteral("Card-connection-lost"), QStringLiteral("The unit went away"));
        }
        delete card;
    }

    // The same tab where every group can be edited, with a half-typed address.
    {
        HostWindow window;
        EditableTessary device(
            recordFor(QStringLiteral("Rack 3 Multiview"), Patchora::ModelTessary16, QStringLiteral("192.168.10.21")));
        auto *card = new TessaryProductCard(&device, nullptr, &window);
        window.show();
        card->show();
        Screenshots::settle();
        Screenshots::showConfigureTab(card);
        save(&window, kGroup, QStringLiteral("Card-configure-editable"),
             QStringLiteral("Configure where everything can be changed, with a software update offered"));

        ConfigurationSettings *configure = card->settingsPage()->configurationSettings();
        window.activateWindow();
        configure->addressEdit()->setFocus();
        configure->addressEdit()->selectAll();
        QTest::keyClicks(configure->addressEdit(), QStringLiteral("192.168."));
        save(&window, kGroup, QStringLiteral("Card-validation"),
             QStringLiteral("An unfinished address: its field shows the alert and Save is off"));

        emit card->settingsPage()->changesNotSaved(
            QCoreApplication::translate("TessarySettingsPage", "The unit refused the change of %1.")
                .arg(QCoreApplication::translate("TessarySettingsPage", "the unit's name")));
        save(&window, kGroup, QStringLiteral("Card-not-saved"), QStringLiteral("Edits the unit refused"));
        delete card;
    }

    // The "Software:" row for each verdict of the unit's software against the package.
    const struct {
        FirmwareVerdict verdict;
        const char *name;
        const char *caption;
    } software[] = {
        {FirmwareVerdict::UnitOlder, "Card-software-older", "Software: the unit is older, the update is offered"},
        {FirmwareVerdict::Current, "Card-software-current", "Software: the unit runs the package's version"},
        {FirmwareVerdict::UnitNewer, "Card-software-newer", "Software: the unit runs newer software; nothing offered"},
        {FirmwareVerdict::Unknown, "Card-software-unknown", "Software: the unit's version is unknown"},
        {FirmwareVerdict::NoPackage, "Card-software-no-package", "Software: no firmware package is installed"},
    };
    for (const auto &shot : software) {
        HostWindow window;
        EditableTessary device(
            recordFor(QStringLiteral("Rack 3 Multiview"), Patchora::ModelTessary16, QStringLiteral("192.168.10.21")),
            shot.verdict);
        auto *card = new TessaryProductCard(&device, nullptr, &window);
        window.show();
        card->show();
        Screenshots::settle();
        Screenshots::showConfigureTab(card);
        save(&window, kGroup, QString::fromLatin1(shot.name), QString::fromLatin1(shot.caption));
        delete card;
    }

    usbCardScreenshots();
}
