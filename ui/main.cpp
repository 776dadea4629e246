// tessary-setup: the window that finds and sets up the units.

#include "adminutilitywindow.h"
#include "lazyiconstyle.h"
#include "setupcommandline.h"
#include "tessaryfamily.h"
#include "tessaryfirmwareupdate.h"
#include "tessarynetworkfirmwareupdate.h"
#include "tessaryproductcard.h"
#include "tessaryproductcardopener.h"
#include "translations.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStyle>

#include <cstdio>

namespace {

// "Update Now" on a network unit's card runs the network update over the
// window; the family hears of the new versions.
TessaryProductCard::FirmwareUpdateFactory networkUpdates(TessaryFamily *family)
{
    return [family](QWidget *parent, int productId, const QString &address) {
        auto *update = new TessaryNetworkFirmwareUpdate(parent, productId, address);
        QObject::connect(update, &TessaryNetworkFirmwareUpdate::newVersionsSignal, family,
                         &TessaryFamily::onNewVersions);
        return update;
    };
}

// Opening a USB unit first checks its firmware; while an update runs,
// closing the window asks first.
void connectFirmwareUpdates(TessaryFamily *family, QWidget *window)
{
    family->setUsbFirmwareCheckFactory(
        [](QWidget *parent, VisibleUSBTessary *device) { return new TessaryFirmwareUpdate(parent, device); });
    family->setCloseGuard([window] { return TessaryNetworkFirmwareUpdate::mayCloseWindow(window); });
}

} // namespace

int main(int argc, char *argv[])
{
    SetupCommandLine commandLine;
    SetupCommandLine::Outcome outcome = SetupCommandLine::Run;
    // Help, version and a wrong command line need no display. A bare start
    // has nothing to parse and skips this first application object.
    if (argc > 1) {
        QCoreApplication plain(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("tessary-setup"));
        QCoreApplication::setApplicationVersion(QLatin1String(TESSARY_VERSION));
        installTranslations(plain);
        outcome = commandLine.parse(QCoreApplication::arguments());
    }
    switch (outcome) {
    case SetupCommandLine::ShowHelp:
        std::fputs(qPrintable(commandLine.helpText()), stdout);
        return 0;
    case SetupCommandLine::ShowVersion:
        std::fputs(qPrintable(SetupCommandLine::versionText()), stdout);
        return 0;
    case SetupCommandLine::Error:
        std::fprintf(stderr, "tessary-setup: %s\n", qPrintable(commandLine.errorText()));
        return 1;
    case SetupCommandLine::Run:
        break;
    }

    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tessary-setup"));
    QApplication::setApplicationVersion(QLatin1String(TESSARY_VERSION));
    installTranslations(app);
    // Over the style chosen by -style, QT_STYLE_OVERRIDE or the desktop.
    QApplication::setStyle(new LazyIconStyle(QApplication::style()->objectName()));

    auto *window = new AdminUtilityWindow;
    // The family lives to the end of the program and is not deleted at exit.
    static TessaryFamily *family = new TessaryFamily;
    // The family opens its units' cards over the window through this opener,
    // which outlives the event loop.
    TessaryProductCardOpener opener(family, networkUpdates(family));
    family->setCardOpener(&opener);
    connectFirmwareUpdates(family, window);
    window->addProductFamily(family);
    for (const QHostAddress &address : commandLine.addresses())
        window->addDeviceByAddress(address);
    window->show();
#ifdef TESSARY_BENCH_HOOKS
    // For the start-up benchmark: end as soon as the window is painted, or
    // once its services have started too. Only in a build with the
    // benchmarks; the shipped program has no such hook.
    if (qEnvironmentVariableIsSet("TESSARY_SETUP_QUIT_WHEN_SHOWN"))
        QObject::connect(window, &AdminUtilityWindow::painted, &app, &QCoreApplication::quit);
    if (qEnvironmentVariableIsSet("TESSARY_SETUP_QUIT_WHEN_STARTED"))
        QObject::connect(window, &AdminUtilityWindow::started, &app, &QCoreApplication::quit, Qt::QueuedConnection);
#endif
    const int result = app.exec();
    delete window;
    family->setCardOpener(nullptr);
    return result;
}
