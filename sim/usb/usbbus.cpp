// umockdev's header pulls in GLib's, which must come before Qt's keywords.
#include <umockdev.h>

#include "usbbus.h"

#include "simusbunit.h"
#include "usbunitoptions.h"

#include <QProcessEnvironment>

namespace Sim {

// Looks only at the text of LD_PRELOAD, so it can say true although the library never loaded;
// start() therefore asks umockdev as well.
bool UsbBus::preloadActive()
{
    return qEnvironmentVariable("LD_PRELOAD").contains(QLatin1String("libumockdev-preload"));
}

UsbBus::UsbBus(bool fifoNodes, QObject *parent) : QObject(parent), m_fifoNodes(fifoNodes) {}

UsbBus::~UsbBus()
{
    // The units hold a reference to this bus, and as a member the vector would outlive this body,
    // so they must go before the testbed is released.
    m_units.clear();
    if (m_testbed)
        g_object_unref(m_testbed);
}

bool UsbBus::start(QString *error)
{
    if (!preloadActive()) {
        *error = QString("USB units are emulated with umockdev; run with LD_PRELOAD=%1.").arg(PreloadLibrary);
        return false;
    }
    m_testbed = umockdev_testbed_new();
    if (!m_testbed || !umockdev_in_mock_environment()) {
        *error = QString("umockdev's preload is not working in this process (is %1 installed?); USB units cannot be "
                         "emulated here.")
                     .arg(PreloadLibrary);
        return false;
    }
    return true;
}

QString UsbBus::rootDirectory() const
{
    // Empty until start() has made the testbed.
    if (!m_testbed)
        return QString();
    // The returned string is newly allocated and belongs to the caller, hence the g_free below.
    gchar *root = umockdev_testbed_get_root_dir(m_testbed);
    const QString text = QString::fromUtf8(root);
    g_free(root);
    return text;
}

QStringList UsbBus::environment() const
{
    QStringList environment{QString("LD_PRELOAD=%1").arg(qEnvironmentVariable("LD_PRELOAD")),
                            QString("UMOCKDEV_DIR=%1").arg(rootDirectory())};
    // A sanitized program beside the units needs this too.
    if (qEnvironmentVariable("ASAN_OPTIONS").contains(QLatin1String("verify_asan_link_order=0")))
        environment << QString("ASAN_OPTIONS=%1").arg(qEnvironmentVariable("ASAN_OPTIONS"));
    return environment;
}

SimUsbUnit *UsbBus::addUnit(const UsbUnitOptions &options)
{
    // The vector holds pointers, so the address handed out stays valid when later units make it
    // grow.
    m_units.push_back(std::make_unique<SimUsbUnit>(*this, options));
    return m_units.back().get();
}

} // namespace Sim
