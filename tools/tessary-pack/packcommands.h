#pragma once
// The two commands of tessary-pack; each returns the process exit status.

#include <QString>
#include <QStringList>

enum PackExitStatus { PackExitOk = 0, PackExitBroken = 1, PackExitUsage = 2 };

struct PackBuildRequest {
    QString product;
    QString release;
    QStringList images;
    QString output;
    QString keysFile;
};

struct PackInspectRequest {
    QString file;
    QString product;
    QString keysFile;
};

int packBuild(const PackBuildRequest &request);
int packInspect(const PackInspectRequest &request);
