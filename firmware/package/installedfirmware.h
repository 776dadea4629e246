#pragma once
// The firmware packages the programs find (TessaryXmegaFirmware::packagePath),
// for showing their release beside the program's own version: the program's
// version is the project's, the packages carry a release of their own.

#include <QList>
#include <QString>

namespace InstalledFirmware {

struct Package {
    QString model;
    QString release;
    QString path;
};

// Each model's package that is found and readable, in the order of the
// product table.
QList<Package> packages();

// One line for --version: "firmware packages: release 2.1.1" when every
// package found has that release, "firmware packages: Tessary 16 release
// 2.1.1, Tessary 4 release 2.0.0" when they differ, "firmware packages: none
// installed" without any.
QString versionLine();

} // namespace InstalledFirmware
