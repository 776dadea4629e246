/*
 * Turns the YAML of a fleet file into a list of entries, each with its match and the edits meant
 * for that unit. Parsing checks the version first, then collects defaults and units, and only then
 * builds the entries, reading the settings documents they name. One YamlReader carries the error
 * text through these steps, and the first error ends the parse with false.
 */
#include "fleetfile.h"

#include "settingsdocument.h"
#include "yamlreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>

namespace {

// The order must follow FleetEntry::MatchBy, as an index here is cast to that enum and matchText
// indexes back with it: "name" at 2 is ByName.
const char *const MatchWords[] = {"address", "id", "name", "serial"};

bool readMatch(YamlReader &r, const YAML::Node &node, FleetEntry *entry)
{
    if (!r.map(node, QStringLiteral("match"), QStringLiteral("{address: 10.1.2.3}")))
        return false;
    int found = 0;
    for (auto it = node.begin(); it != node.end(); ++it) {
        const QString k = YamlReader::key(it);
        QString text;
        if (!r.scalar(it->second, QStringLiteral("match.") + k, &text))
            return false;
        if (k == QLatin1String("port")) {
            bool ok = false;
            const uint port = text.toUInt(&ok);
            // 0 is refused because a stored port of 0 means that none was given.
            if (!ok || port == 0 || port > 65535)
                return r.fail(it->second, QStringLiteral("match.port takes a TCP port number, not \"%1\"").arg(text));
            entry->port = quint16(port);
            continue;
        }
        int by = -1;
        for (int i = 0; i < 4; ++i) {
            if (k == QLatin1String(MatchWords[i]))
                by = i;
        }
        if (by < 0)
            return r.fail(it->first,
                          QStringLiteral("unknown key \"match.%1\"; expected address, id, name or serial").arg(k));
        // The count catches different keys, such as id with name; the same key twice was already
        // refused by r.map.
        if (++found > 1)
            return r.fail(it->first, QStringLiteral("match takes one of address, id, name or serial, not two"));
        if (text.trimmed().isEmpty())
            return r.fail(it->second, QStringLiteral("match.%1 is empty").arg(k));
        // QHostAddress gives no IPv4 protocol for a host name or an IPv6 address, so both are
        // refused.
        if (by == FleetEntry::ByAddress && QHostAddress(text.trimmed()).protocol() != QAbstractSocket::IPv4Protocol)
            return r.fail(it->second, QStringLiteral("match.address takes an IPv4 address, not \"%1\"").arg(text));
        entry->matchBy = FleetEntry::MatchBy(by);
        // A name keeps blanks at its ends, as written in quotes; the other kinds lose them.
        entry->match = by == FleetEntry::ByName ? text : text.trimmed();
    }
    if (!found)
        return r.fail(node, QStringLiteral("match needs one of address, id, name or serial"));
    // Checked after the loop because port may be written before the key it goes with.
    if (entry->port && entry->matchBy != FleetEntry::ByAddress)
        return r.fail(node, QStringLiteral("match.port goes with match.address only"));
    return true;
}

} // namespace

QString FleetEntry::matchText() const
{
    return QStringLiteral("%1 %2").arg(QLatin1String(MatchWords[matchBy]), match);
}

bool FleetFile::load(const QString &fileName, FleetFile *fleet, QString *error)
{
    QByteArray text;
    if (!readDocumentFile(fileName, &text, error))
        return false;
    return parse(text, fileName, fleet, error);
}

// Entries are appended as they pass, so on a false result fleet may hold the ones before the
// error.
bool FleetFile::parse(const QByteArray &text, const QString &fileName, FleetFile *fleet, QString *error)
{
    YamlReader r(fileName);
    fleet->units.clear();
    YAML::Node root;
    // Hands the reader's message to the caller. Where it follows r.fail(...) and a comma, its
    // false is the value returned.
    const auto failed = [&] {
        *error = r.error();
        return false;
    };
    if (!r.load(text, &root))
        return failed();
    if (root.IsNull())
        return r.fail(root, QStringLiteral("a fleet file starts with tessary-fleet: 1")), failed();
    if (!r.map(root, QStringLiteral("the fleet file"), QStringLiteral("{tessary-fleet: 1, units: [...]}")))
        return failed();
    QString version;
    if (!root["tessary-fleet"])
        return r.fail(root, QStringLiteral("a fleet file starts with tessary-fleet: 1")), failed();
    if (!r.scalar(root["tessary-fleet"], QStringLiteral("tessary-fleet"), &version))
        return failed();
    if (version != QLatin1String("1"))
        return r.fail(root["tessary-fleet"],
                      QStringLiteral("tessary-fleet %1 is not a version this program reads (1)").arg(version)),
               failed();
    QList<UnitSettings::Edit> defaults;
    YAML::Node units;
    // Defaults and units are gathered before an entry is built, so defaults written below units
    // still apply.
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QString k = YamlReader::key(it);
        if (k == QLatin1String("defaults")) {
            if (!r.settings(it->second, {}, &defaults))
                return failed();
        } else if (k == QLatin1String("units")) {
            units = it->second;
        } else if (k != QLatin1String("tessary-fleet")) {
            return r.fail(it->first,
                          QStringLiteral("unknown key \"%1\"; expected tessary-fleet, defaults or units").arg(k)),
                   failed();
        }
    }
    if (!units || !units.IsSequence())
        return r.fail(units ? units : root, QStringLiteral("units takes a list of entries, each with a match")),
               failed();
    // A relative settings path counts from the fleet file's folder, not the working directory:
    // rack/a.yaml named in /srv/fleet.yaml is /srv/rack/a.yaml.
    const QDir base = QFileInfo(fileName).absoluteDir();
    QHash<QString, int> matched; // "name Rack A" -> line of its entry
    for (const YAML::Node &node : units) {
        FleetEntry entry;
        entry.line = node.Mark().line + 1;
        entry.edits = defaults;
        if (!r.map(node, QStringLiteral("a unit entry"), QStringLiteral("{match: {address: 10.1.2.3}, name: A}")))
            return failed();
        if (!node["match"])
            return r.fail(node, QStringLiteral("a unit entry needs a match")), failed();
        if (!readMatch(r, node["match"], &entry))
            return failed();
        if (node["settings"]) {
            QString path;
            if (!r.scalar(node["settings"], QStringLiteral("settings"), &path))
                return failed();
            SettingsDocument document;
            QString documentError;
            // The document's own message is placed behind the position of the settings key, so the
            // user also sees which entry named it.
            if (!SettingsDocument::load(base.filePath(path), &document, &documentError))
                return r.fail(node["settings"], documentError), failed();
            entry.edits += document.edits;
        }
        // match and settings were read above; without being named here they would be refused as
        // unknown keys.
        if (!r.settings(node, {QStringLiteral("match"), QStringLiteral("settings")}, &entry.edits))
            return failed();
        // The port is part of the key: one address with ports 5000 and 5001 gives two keys, so
        // both entries are accepted.
        const QString key = entry.matchText() + (entry.port ? QStringLiteral(":%1").arg(entry.port) : QString());
        if (matched.contains(key))
            return r.fail(node["match"], QStringLiteral("%1 is matched by the entry of line %2 already")
                                             .arg(entry.matchText())
                                             .arg(matched.value(key))),
                   failed();
        matched.insert(key, entry.line);
        fleet->units.append(entry);
    }
    return true;
}
