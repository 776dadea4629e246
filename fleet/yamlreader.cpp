/*
 * Walks parsed YAML and turns its keys into edits of settings, and reads and writes the files that
 * hold such text. load must succeed first; settings then goes through the top-level keys and hands
 * nested maps to section and labels, and each setting ends in value, which checks it and appends
 * one edit. A refusal is stored in m_error and travels up as false. The two file functions at the
 * end work without the reader and report through their own error argument.
 */
#include "yamlreader.h"

#include "settingsdocument.h"
#include "tessarymodel.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <filesystem>

namespace {

QString keysOf(UnitSetting::Section section)
{
    QStringList keys;
    for (const UnitSetting &s : UnitSettings::all()) {
        if (s.section == section)
            keys << QString::fromLatin1(s.documentKey);
    }
    return keys.join(QStringLiteral(", "));
}

} // namespace

bool YamlReader::load(const QByteArray &text, YAML::Node *root)
{
    // yaml-cpp reports a syntax error by throwing, with lines and columns counted from 0; the 1
    // added makes the first character 1:1.
    try {
        *root = YAML::Load(text.toStdString());
    } catch (const YAML::Exception &e) {
        m_error = QStringLiteral("%1:%2:%3: %4")
                      .arg(m_fileName)
                      .arg(e.mark.line + 1)
                      .arg(e.mark.column + 1)
                      .arg(QString::fromStdString(e.msg));
        return false;
    }
    return true;
}

// Returns false in every case so that a caller can report and leave in one statement. The first
// message is kept; a later one from further up cannot replace it.
bool YamlReader::fail(const YAML::Node &at, const QString &what)
{
    if (m_error.isEmpty()) {
        // A node that stands for nothing (an empty file) has no place: the file's start.
        YAML::Mark mark = at.Mark();
        if (mark.line < 0 || mark.column < 0)
            mark = YAML::Mark();
        mark.line = qMax(mark.line, 0);
        mark.column = qMax(mark.column, 0);
        m_error = QStringLiteral("%1:%2:%3: %4").arg(m_fileName).arg(mark.line + 1).arg(mark.column + 1).arg(what);
    }
    return false;
}

// A key that is a list or a map gives an empty string; after map has accepted the node, that
// cannot occur.
QString YamlReader::key(const YAML::const_iterator &it)
{
    return it->first.IsScalar() ? QString::fromStdString(it->first.Scalar()) : QString();
}

// Takes the text as written, without YAML types: 007 stays 007 and on stays on. A key with no
// value after it is null and fails as "nothing", while an empty quoted string passes.
bool YamlReader::scalar(const YAML::Node &node, const QString &where, QString *text)
{
    if (!node.IsScalar())
        return fail(node, QStringLiteral("%1 takes a value, not %2")
                              .arg(where, node.IsMap()        ? QStringLiteral("a map")
                                          : node.IsSequence() ? QStringLiteral("a list")
                                                              : QStringLiteral("nothing")));
    *text = QString::fromStdString(node.Scalar());
    return true;
}

// Must run before a node's keys are used: it makes sure that they are scalars and that none is
// repeated, so a lookup or a loop cannot meet two values for one key.
bool YamlReader::map(const YAML::Node &node, const QString &where, const QString &example)
{
    if (!node.IsMap())
        return fail(node, QStringLiteral("%1 takes a map such as %2").arg(where, example));
    QSet<QString> seen;
    for (auto it = node.begin(); it != node.end(); ++it) {
        if (!it->first.IsScalar())
            return fail(it->first, QStringLiteral("a key of %1 must be a word").arg(where));
        const QString k = key(it);
        if (seen.contains(k))
            return fail(it->first, QStringLiteral("%1 %2 is given twice").arg(where, k));
        seen << k;
    }
    return true;
}

// Keys in handled belong to the caller and are skipped without a check. Edits are appended while
// reading, so after false the list may hold those before the bad key.
bool YamlReader::settings(const YAML::Node &node, const QSet<QString> &handled, QList<UnitSettings::Edit> *edits)
{
    // Every key is optional: an empty document (or only comments) sets nothing.
    if (node.IsNull())
        return true;
    if (!map(node, QStringLiteral("the document"), QStringLiteral("{name: Rack A-01}")))
        return false;
    for (auto it = node.begin(); it != node.end(); ++it) {
        const QString k = key(it);
        if (handled.contains(k))
            continue;
        const UnitSetting *s = UnitSettings::forDocumentKey(UnitSetting::UnitSection, k);
        if (s) {
            if (!value(it->second, *s, 0, edits))
                return false;
        } else if (k == QLatin1String("video")) {
            if (!section(it->second, UnitSetting::VideoSection, edits))
                return false;
        } else if (k == QLatin1String("network")) {
            if (!section(it->second, UnitSetting::NetworkSection, edits))
                return false;
        } else if (k == QLatin1String("labels")) {
            if (!labels(it->second, edits))
                return false;
        } else if (k == QLatin1String("unit")) {
            // Written by backup to say where the document came from; not a setting.
            if (!map(it->second, QStringLiteral("unit"), QStringLiteral("{model: Tessary 16}")))
                return false;
            // The fields are held to the known names and to plain values, then dropped: text is
            // not used.
            for (auto u = it->second.begin(); u != it->second.end(); ++u) {
                const QString field = key(u);
                QString text;
                if (!QStringList{"model", "id", "address", "firmware"}.contains(field))
                    return fail(u->first, QStringLiteral("unknown key \"unit.%1\"; expected model, id, address or "
                                                         "firmware")
                                              .arg(field));
                if (!scalar(u->second, QStringLiteral("unit.") + field, &text))
                    return false;
            }
        } else {
            QStringList expected = {keysOf(UnitSetting::UnitSection), QStringLiteral("video, network, labels, unit")};
            for (const QString &h : handled)
                expected << h;
            return fail(it->first,
                        QStringLiteral("unknown key \"%1\"; expected one of %2").arg(k, expected.join(", ")));
        }
    }
    return true;
}

// The table decides which keys are valid in the section, so a key of another section is refused
// here. The number 0 marks a value that belongs to no port.
bool YamlReader::section(const YAML::Node &node, UnitSetting::Section section, QList<UnitSettings::Edit> *edits)
{
    const QString word = UnitSettings::sectionWord(section);
    if (!map(node, word,
             section == UnitSetting::VideoSection ? QStringLiteral("{border: on}") : QStringLiteral("{dhcp: on}")))
        return false;
    for (auto it = node.begin(); it != node.end(); ++it) {
        const UnitSetting *s = UnitSettings::forDocumentKey(section, key(it));
        if (!s)
            return fail(
                it->first,
                QStringLiteral("unknown key \"%1.%2\"; expected one of %3").arg(word, key(it), keysOf(section)));
        if (!value(it->second, *s, 0, edits))
            return false;
    }
    return true;
}

// Reads two levels, the port group and then the port number. Only the lower bound is checked, as
// the unit's port count is not known here: number 40 is accepted, and planSettings leaves it out
// for a unit with 16 ports.
bool YamlReader::labels(const YAML::Node &node, QList<UnitSettings::Edit> *edits)
{
    if (!map(node, QStringLiteral("labels"), QStringLiteral("{inputs: {1: Cam 1}}")))
        return false;
    for (auto it = node.begin(); it != node.end(); ++it) {
        const UnitSetting *s = UnitSettings::forDocumentKey(UnitSetting::LabelsSection, key(it));
        if (!s)
            return fail(it->first, QStringLiteral("unknown key \"labels.%1\"; expected one of %2")
                                       .arg(key(it), keysOf(UnitSetting::LabelsSection)));
        const QString where = QStringLiteral("labels.") + key(it);
        if (!map(it->second, where, QStringLiteral("{1: Cam 1}")))
            return false;
        for (auto port = it->second.begin(); port != it->second.end(); ++port) {
            bool ok = false;
            const int number = key(port).toInt(&ok);
            if (!ok || number < 1)
                return fail(port->first,
                            QStringLiteral("%1 takes port numbers from 1, not \"%2\"").arg(where, key(port)));
            if (!value(port->second, *s, number, edits))
                return false;
        }
    }
    return true;
}

// The checks build on each other: the node must be a scalar, its text must be readable for this
// setting, and names and labels must also pass the check against their byte limit.
bool YamlReader::value(const YAML::Node &node, const UnitSetting &s, int number, QList<UnitSettings::Edit> *edits)
{
    const QString where = UnitSettings::path(s, number);
    QString text;
    if (!scalar(node, where, &text))
        return false;
    QString problem = UnitSettings::readProblem(s, text);
    if (!problem.isEmpty())
        return fail(node, where + QLatin1Char(' ') + problem);
    if (s.kind == UnitSetting::Text)
        problem = TessaryModel::textProblem(text, TessaryModel::MaxNameBytes, where);
    else if (s.kind == UnitSetting::PortLabels)
        problem = TessaryModel::textProblem(text, TessaryModel::MaxLabelBytes, where);
    if (!problem.isEmpty())
        return fail(node, problem);
    // The edit holds a pointer to the table row, not a copy, so the row must outlive the edit.
    edits->append({&s, number, text});
    return true;
}

bool readDocumentFile(const QString &fileName, QByteArray *text, QString *error)
{
    // A FIFO or a device would block the read or never end: only regular files, of a bounded size.
    std::error_code code;
    const std::filesystem::path path(fileName.toStdString());
    if (!std::filesystem::is_regular_file(path, code)) {
        *error = std::filesystem::exists(path, code)
                     ? QStringLiteral("Cannot read \"%1\": it is not a regular file").arg(fileName)
                     : QStringLiteral("Cannot read \"%1\": no such file").arg(fileName);
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read \"%1\": %2").arg(fileName, file.errorString());
        return false;
    }
    *text = file.read(MaxDocumentBytes + 1);
    // One byte more than the limit was asked for: getting it proves the file is too large without
    // reading the rest. The shift by 20 turns bytes into MiB.
    if (text->size() > MaxDocumentBytes) {
        *error =
            QStringLiteral("Cannot read \"%1\": it is larger than %2 MiB").arg(fileName).arg(MaxDocumentBytes >> 20);
        return false;
    }
    return true;
}

bool writeWholeFile(const QString &fileName, const QByteArray &text, QString *error)
{
    if (fileName == QLatin1String("-")) {
        // Output may wait in stdio's buffer, so a failure such as a full disk can first show in
        // the flush.
        const bool ok = std::fwrite(text.constData(), 1, size_t(text.size()), stdout) == size_t(text.size())
                        && std::fflush(stdout) == 0;
        if (!ok)
            *error = QStringLiteral("Cannot write to standard output");
        return ok;
    }
    // QSaveFile writes to a temporary file and puts it in place of the target in commit, so a
    // failure before that leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString());
        return false;
    }
    if (file.write(text) != text.size() || !file.commit()) {
        *error = QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}
