#pragma once
// A settings document: one unit's settings as a YAML file ("tessary-settings: 1"),
// what tessaryctl backup writes, restore reads and a fleet entry holds. Its
// keys are the rows of the settings table (app/unitsettings.h); values are
// kept as the text that was written.

#include "unitsettings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TessaryConnection;

struct SettingsDocument {
    QList<UnitSettings::Edit> edits;

    // Reads a document; false with "FILE:LINE:COLUMN: what was expected".
    static bool load(const QString &fileName, SettingsDocument *document, QString *error);
    static bool parse(const QByteArray &text, const QString &fileName, SettingsDocument *document, QString *error);
};

// Where a backup came from; written under "unit:", read as information only.
struct UnitOrigin {
    QString model;
    QString id;
    QString address;
    QString firmware;
};

// The document of every setting the connection can change over its link.
QByteArray settingsDocumentOf(const TessaryConnection &c, const UnitOrigin &origin);

// What a set of wanted values does to one unit: the changes it makes, and what
// is left out with the reason (another model's values, labels of ports the
// unit lacks, settings the link cannot change).
struct SettingsPlan {
    QList<UnitSettings::Change> changes;
    QStringList skipped;   // one sentence each
    int skippedLabels = 0; // labels of ports the unit lacks, counted in one sentence
};
SettingsPlan planSettings(const TessaryConnection &c, const QList<UnitSettings::Edit> &edits);

// Writes the text to the file whole or not at all ("-": standard output); false with a sentence.
bool writeWholeFile(const QString &fileName, const QByteArray &text, QString *error);
