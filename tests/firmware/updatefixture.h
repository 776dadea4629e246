#pragma once
// Emulated units with their update port for the network update tests: each
// on its own loopback address (the update port is always 9994), the shared
// keys and the sample packages from the build, and the package items that a
// unit should hold after an update.

#include "simlog.h"
#include "simunit.h"
#include "tessarykeystore.h"
#include "tessaryxmegafirmware.h"
#include "unitupdateservice.h"

#include <QDir>
#include <QtTest>
#include <functional>
#include <memory>

namespace UpdateTest {

// The product ids of the two models' packages.
constexpr uint16_t Product16 = 0xBD9E;
constexpr uint16_t Product4 = 0xBDD2;

// The sample 16-input package's internal versions (tools/tessary-pack/CMakeLists.txt).
inline QString packageVersions16()
{
    return QStringLiteral("01:00:00000000:00030007-02:00:02000000:00020101");
}

// The same with its first image one version older: a unit that needs an update.
inline QString olderImage1()
{
    return QStringLiteral("01:00:00000000:00030006-02:00:02000000:00020101");
}

// The keys and packages beside the build's programs; call before anything reads them.
inline void useBuildRuntime()
{
    const QByteArray runtime = qgetenv("TESSARY_RUNTIME_DIR");
    qputenv(TessaryKeyStore::PathVariable,
            QDir(QString::fromLocal8Bit(runtime)).filePath("tessary-keys.conf").toLocal8Bit());
    qputenv(TessaryXmegaFirmware::DirectoryVariable, runtime);
    Sim::setLogEnabled(qEnvironmentVariableIsSet("TESSARY_SIM_LOG"));
    Sim::registerServiceKey(QStringLiteral("internal-version"));
    Sim::registerServiceKey(QStringLiteral("release-version"));
    Sim::registerUpdateServiceKeys();
}

struct Unit {
    std::unique_ptr<Sim::SimUnit> sim;
    Sim::UnitUpdateService *update = nullptr;
};

// `spec` adds unit keys, e.g. "internal-version=...,update-drop-at=commit";
// `beforeStart` may attach further services.
inline Unit startUnit(const QString &address, const QString &spec = QString(), int inputs = 16,
                      const std::function<void(Sim::SimUnit &)> &beforeStart = {})
{
    Sim::UnitOptions options;
    QString error;
    const QString full =
        QStringLiteral("model=%1,address=%2,port=0,name=Update Rack,id=00aa11bb22cc,update-restart-ms=50%3%4")
            .arg(inputs)
            .arg(address, spec.isEmpty() ? QString() : QStringLiteral(","), spec);
    if (!Sim::parseUnitSpec(full, Sim::UnitOptions(), options, &error))
        qFatal("bad unit spec: %s", qPrintable(error));
    Unit unit;
    unit.sim = std::make_unique<Sim::SimUnit>(options);
    unit.update = Sim::addUpdateService(*unit.sim, &error);
    if (beforeStart)
        beforeStart(*unit.sim);
    if (!unit.update || !unit.sim->start(&error))
        qFatal("unit did not start: %s", qPrintable(error));
    return unit;
}

// The package's items (the version-information record last) by index.
inline QByteArray packageItem(uint16_t productId, int index)
{
    TessaryXmegaFirmware package(productId, false);
    return QByteArray(reinterpret_cast<const char *>(package.GetItemData(index)), int(package.GetItemSize(index)));
}

} // namespace UpdateTest
