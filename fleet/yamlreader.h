#pragma once
// Reading the YAML of settings documents and fleet files: every value as the
// text that was written, every error as "FILE:LINE:COLUMN: what was expected".
// yaml-cpp's exceptions end here; nothing above this file sees them.

#include "unitsettings.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <yaml-cpp/yaml.h>

class YamlReader {
public:
    explicit YamlReader(const QString &fileName) : m_fileName(fileName) {}

    // Reads the whole text into `root`; false with the error set.
    bool load(const QByteArray &text, YAML::Node *root);
    // Sets the error at the node's place, if none is set yet; returns false.
    bool fail(const YAML::Node &at, const QString &what);
    const QString &error() const { return m_error; }
    const QString &fileName() const { return m_fileName; }

    // The scalar's text; false (with the error set) for a map, a list or nothing.
    bool scalar(const YAML::Node &node, const QString &where, QString *text);
    // Checks that `node` is a map whose keys are scalars, each once.
    bool map(const YAML::Node &node, const QString &where, const QString &example);
    static QString key(const YAML::const_iterator &it);

    // The settings keys of a map (a settings document, the defaults or a
    // fleet entry), appended to `edits`; keys in `handled` are the caller's.
    bool settings(const YAML::Node &node, const QSet<QString> &handled, QList<UnitSettings::Edit> *edits);

private:
    bool section(const YAML::Node &node, UnitSetting::Section section, QList<UnitSettings::Edit> *edits);
    bool labels(const YAML::Node &node, QList<UnitSettings::Edit> *edits);
    bool value(const YAML::Node &node, const UnitSetting &s, int number, QList<UnitSettings::Edit> *edits);

    QString m_fileName;
    QString m_error;
};

// The bytes of a settings document or fleet file; false with a sentence for a
// file that is missing, not a regular file, or larger than MaxDocumentBytes.
constexpr int MaxDocumentBytes = 4 << 20;
bool readDocumentFile(const QString &fileName, QByteArray *text, QString *error);
