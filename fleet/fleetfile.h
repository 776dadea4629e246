#pragma once
// A fleet file ("tessary-fleet: 1"): the settings of many units, each entry
// matched to one unit by address, unique id, name or USB serial number, with
// defaults merged under every entry's own keys and an optional settings
// document of its own.

#include "unitsettings.h"

#include <QList>
#include <QString>

struct FleetEntry {
    enum MatchBy { ByAddress, ById, ByName, BySerial };
    MatchBy matchBy = ByAddress;
    QString match;    // the address, id, name or serial as written
    quint16 port = 0; // with an address: the control port, 0 for the unit's own
    int line = 0;     // where the entry starts, for messages
    // The defaults, then the entry's settings document, then its own keys:
    // later edits of the same setting win.
    QList<UnitSettings::Edit> edits;

    // "address 10.1.2.3", "name Rack A-02", as a sentence names the entry.
    QString matchText() const;
};

struct FleetFile {
    QList<FleetEntry> units;

    // Reads the file and the settings documents it names; false with
    // "FILE:LINE:COLUMN: what was expected". Two entries matching the same
    // address, id, name or serial are an error.
    static bool load(const QString &fileName, FleetFile *fleet, QString *error);
    static bool parse(const QByteArray &text, const QString &fileName, FleetFile *fleet, QString *error);
};
