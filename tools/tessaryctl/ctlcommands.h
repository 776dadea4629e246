#pragma once
// The commands of tessaryctl. Each prints its result on standard output and
// returns the outcome; main() prints the failure sentence and exits with it.

#include "ctlexit.h"
#include "networkconnection.h"
#include "patchoratypes.h"
#include "unitsettings.h"

#include "firmwareverdict.h"
#include <QJsonObject>
#include <QList>
#include <QPair>

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

struct UnitAddress {
    QString address;   // dotted IPv4
    QString usbSerial; // set for a unit attached by USB ("usb:SERIAL"); address is then empty
    uint16_t port = uint16_t(NetworkConnection::DefaultPort);
    int waitMs = 10000; // for the prelude, and again for the acknowledgements
};

// Every change `set` can make: the settings of the table (app/unitsettings.h)
// as the user gave them, later ones winning, and the views to unlock.
// Numbers are 1-based, as the user gives them.
struct SetRequest {
    UnitAddress unit;
    QList<UnitSettings::Edit> edits;
    QList<int> unlockViews;

    bool isEmpty() const { return edits.isEmpty() && unlockViews.isEmpty(); }
    // The name the unit is to have, or empty when it keeps its own.
    QString newName() const;
};

CtlResult runDiscover(int timeoutMs, bool json);
// Why the network cannot be searched, for a sentence: "the DNS-SD service
// avahi-daemon is not running", or that its library cannot be opened.
QString whyNoSearch();
CtlResult runDiscoverUsb(int timeoutMs, bool json);
CtlResult runFind(const QString &address, int waitMs, bool json);
// What the unit's software is against the package, for the "Firmware:" line.
QString firmwareText(FirmwareVerdict verdict, int productId);
// Text from a unit with its control characters escaped (\x1B), safe on a terminal.
QString terminalText(const QString &text);
// The model a unit at the address names in its service record (direct DNS
// query), or 0 when nothing answers as a Tessary within waitMs.
int modelAnsweringAt(const QString &address, int waitMs);
CtlResult runShow(const UnitAddress &unit, bool json);
CtlResult runSet(const SetRequest &request);
CtlResult runLabelsExport(const UnitAddress &unit, const QString &file);
CtlResult runLabelsImport(const UnitAddress &unit, const QString &file);

// ---- shared by the commands over the network and over USB ----

class QTextStream;
class BonjourInfo;
class TessaryConnection;
struct LabelSetRecord;

// Standard output, in UTF-8.
QTextStream &out();

// What discover and find print of one unit.
struct FoundUnit {
    QString name;
    QString model;
    QString uniqueId;
    QString internalVersion;
    QString releaseVersion;
    bool smartPanel = false;
    bool firmwareCurrent = false;
    QString package; // the firmware package compared with; empty when none is found
    FirmwareVerdict firmware = FirmwareVerdict::Unknown;
    int productId = 0;
    QString address;   // empty when not known
    QString usbSerial; // set for a unit attached by USB
    uint16_t port = 0; // the control port DNS-SD gave, 0 when not known
};
// With `envelope`, the JSON document is that object with the list as "units".
void printFound(const QList<FoundUnit> &units, bool json, QJsonObject envelope = QJsonObject());
// The unit a direct DNS query's reply describes; false when it is no Tessary.
bool unitOfReply(const BonjourInfo &info, FoundUnit *unit);
// How a search went: it ran to its end, the DNS-SD daemon could not be asked,
// or it went away during the search.
enum BrowseOutcome { BrowseDone, BrowseUnavailable, BrowseStopped };
// The units DNS-SD finds within the time, or as soon as `enough` (when given)
// holds for those found so far; `outcome`, when given, says how the search went.
QList<FoundUnit> browseUnits(int timeoutMs, const std::function<bool(const QList<FoundUnit> &)> &enough,
                             BrowseOutcome *outcome = nullptr);

// "over the network" or "over USB", as the connection reaches its unit.
QString channelText(const TessaryConnection &c);
// Prints the unit's settings; `readCheck`, when given, runs after every value
// was read and before anything is printed, and its failure is printed instead.
CtlResult showUnit(const TessaryConnection &c, const QString &uniqueId, bool json,
                   const std::function<CtlResult()> &readCheck = nullptr);
// The first requested change the unit does not take over this connection, or empty.
QString setProblem(const SetRequest &request, const TessaryConnection &c);
void applySet(const SetRequest &request, TessaryConnection &c);
CtlResult invalid(const QString &sentence);
QString quoted(const QString &text);
CtlResult labelRecordsFromFile(const QString &file, QList<LabelSetRecord> *records);
CtlResult labelRecordsOfUnit(const TessaryConnection &c, QList<LabelSetRecord> *records);
// The file's records as changes of the unit; labels for ports it lacks are
// left out and *leftOut says how many, in one sentence (empty when none).
// Fails when none of them fits.
CtlResult labelsForUnit(const TessaryConnection &c, const QString &file, const QList<LabelSetRecord> &records,
                        QList<QPair<int, QString>> *inputs, QList<QPair<int, QString>> *views,
                        QString *leftOut = nullptr);

// ---- the commands for a unit attached by USB (ctlusbcommands.cpp) ----

CtlResult runShowUsb(const UnitAddress &unit, bool json);
CtlResult runSetUsb(const SetRequest &request);
CtlResult runLabelsExportUsb(const UnitAddress &unit, const QString &file);
CtlResult runLabelsImportUsb(const UnitAddress &unit, const QString &file, const QList<LabelSetRecord> &records);
