#pragma once
// Label-set files: a unit's input and view labels as comma-separated text,
// one label per line ("Input, 1, Camera 1"), to keep and move between units.

#include "patchoratypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct LabelSetRecord {
    Patchora::PortGroup group = Patchora::Input;
    int number = 0; // 1-based port number
    QString label;
    int line = 0; // the 1-based line it was read from; 0 when not read from a file

    bool operator==(const LabelSetRecord &o) const
    {
        return group == o.group && number == o.number && label == o.label;
    }
};

// A line that was not taken, with its 1-based line number and the reason.
struct LabelSetProblem {
    int line = 0;
    QString reason;
};

struct LabelSetContents {
    QList<LabelSetRecord> records;
    QList<LabelSetProblem> problems;
};

namespace LabelSetFile {

constexpr const char *NameFilter = "Tessary Label Set (*.txt)";

// One field as written: quoted (inner quotes doubled) when empty, holding a
// comma or starting with a double quote; unchanged otherwise.
QString quotedField(const QString &text);
QByteArray format(const QList<LabelSetRecord> &records);
// Reads every line; lines that cannot be read, name no known group or give a
// port number below 1 are left out and listed as problems. Files are UTF-8.
LabelSetContents parse(const QByteArray &text);

// File helpers; on failure *error says what went wrong with which file.
bool save(const QString &path, const QList<LabelSetRecord> &records, QString *error);
bool load(const QString &path, LabelSetContents *contents, QString *error);

} // namespace LabelSetFile
