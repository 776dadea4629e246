#pragma once
// The commands of tessaryctl. Each prints its result on standard output and
// returns the outcome; main() prints the failure sentence and exits with it.

#include "ctlexit.h"
#include "networkconnection.h"
#include "patchoratypes.h"

#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>
#include <optional>

struct UnitAddress {
    QString address; // dotted IPv4
    uint16_t port = uint16_t(NetworkConnection::DefaultPort);
    int waitMs = 10000; // for the prelude, and again for the acknowledgements
};

// Every change `set` can make; unset members are left as the unit has them.
// Numbers are 1-based, as the user gives them.
struct SetRequest {
    UnitAddress unit;
    std::optional<QString> name;
    std::optional<Patchora::LayoutId> layout;
    std::optional<Patchora::OutputFormat> outputFormat;
    std::optional<bool> widescreenSD;
    std::optional<bool> displayBorder;
    std::optional<bool> displayLabels;
    std::optional<bool> displayAudioMeters;
    std::optional<bool> displaySdiTally;
    std::optional<int> audioSource;
    std::optional<int> soloSource;
    QList<QPair<int, QString>> inputLabels;
    QList<QPair<int, QString>> viewLabels;
    QList<int> unlockViews;

    bool isEmpty() const;
};

CtlResult runDiscover(int timeoutMs, bool json);
CtlResult runFind(const QString &address, int waitMs, bool json);
CtlResult runShow(const UnitAddress &unit, bool json);
CtlResult runSet(const SetRequest &request);
CtlResult runLabelsExport(const UnitAddress &unit, const QString &file);
CtlResult runLabelsImport(const UnitAddress &unit, const QString &file);
