#pragma once
// A real main window on the offscreen platform with the real multi-view family
// and a stand-in family for the update page, started as the program starts it.

#include "adminutilitywindow.h"
#include "devicelist.h"
#include "sampleunits.h"
#include "tessaryfamily.h"

#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

Q_DECLARE_METATYPE(VisibleDevice *)

namespace WindowTest {

// Keeps the settings store of the tests out of the user's, and finds the
// firmware packages beside the programs.
inline void prepareEnvironment()
{
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("TESSARY_FIRMWARE_DIR", qgetenv("TESSARY_RUNTIME_DIR"));
    qRegisterMetaType<VisibleDevice *>();
}

struct Window {
    // The families outlive the window, as in the program.
    std::unique_ptr<TessaryFamily> family{new TessaryFamily};
    std::unique_ptr<SampleUnits::UpdateFamily> updates{new SampleUnits::UpdateFamily};
    std::unique_ptr<AdminUtilityWindow> window;

    // Discovery stays off unless asked for: a test must never make a DNS-SD
    // daemon of the machine browse its real network. Each window starts with
    // no remembered units unless `keepRemembered` (a restart) is asked for.
    explicit Window(AdminUtilityWindow *w = nullptr, bool discovery = false, bool keepRemembered = false)
        : window(w ? w : new AdminUtilityWindow)
    {
        if (!keepRemembered)
            QSettings(QStringLiteral("Corvantide Design"), QStringLiteral("Tessary Setup"))
                .remove(QStringLiteral("rememberedUnits"));
        window->setDiscoveryEnabled(discovery);
        window->addProductFamily(family.get());
        window->addProductFamily(updates.get());
        window->show();
        QTRY_VERIFY(window->isStarted());
    }

    AdminUtilityWindow *operator->() const { return window.get(); }
    DeviceList *list() const { return window->deviceList(); }

    void add(const QString &name, int inputs = 16, const QString &address = QString())
    {
        QVERIFY(family->networkDeviceFound(SampleUnits::record(name, inputs, address)));
    }
};

// True when the machine's own DNS-SD daemon runs (its socket exists).
inline bool machineDaemonRuns()
{
    return QFileInfo::exists(QStringLiteral("/run/avahi-daemon/socket"));
}

} // namespace WindowTest
