/*
 * Reads a settings document into edits, writes a unit's current settings as such a document, and
 * works out what a list of edits would change on a unit. Both directions use the rows of
 * UnitSettings, so a setting is written under the key the reader looks up. The writer and the plan
 * share canChange, which tells whether the connection's channel can alter a setting. planSettings
 * returns the changes and leaves making them to its caller.
 */
#include "settingsdocument.h"

#include "tessaryconnection.h"
#include "tessarymodel.h"
#include "yamlreader.h"

#include <QFile>
#include <QMap>

namespace {

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

bool canChange(const TessaryConnection &c, const UnitSetting &s)
{
    // Both sides are channel bits; one bit in common is enough.
    return s.access(c) & c.accessChannel();
}

// The map is opened at the first value, so a section with nothing to write leaves no key. Stopping
// after DHCP is on relies on the table listing that row before the addresses.
void writeSection(YAML::Emitter &e, const TessaryConnection &c, UnitSetting::Section section)
{
    bool any = false;
    for (const UnitSetting &s : UnitSettings::all()) {
        if (s.section != section || !canChange(c, s))
            continue;
        const QString value = s.read(c);
        if (value.isEmpty())
            continue;
        if (!any) {
            e << YAML::Key << utf8(UnitSettings::sectionWord(section)) << YAML::Value << YAML::Flow << YAML::BeginMap;
            any = true;
        }
        e << YAML::Key << s.documentKey << YAML::Value << utf8(value);
        // Under DHCP the addresses are the ones in use, not settings to restore.
        if (s.kind == UnitSetting::NetworkOnOff && value == QLatin1String("on"))
            break;
    }
    if (any)
        e << YAML::EndMap;
}

} // namespace

bool SettingsDocument::load(const QString &fileName, SettingsDocument *document, QString *error)
{
    QByteArray text;
    if (!readDocumentFile(fileName, &text, error))
        return false;
    return parse(text, fileName, document, error);
}

bool SettingsDocument::parse(const QByteArray &text, const QString &fileName, SettingsDocument *document,
                             QString *error)
{
    YamlReader reader(fileName);
    YAML::Node root;
    document->edits.clear();
    bool ok = reader.load(text, &root);
    // Indexing a plain scalar root would throw, so the key is only looked up in a map. The version
    // key may be missing; if given, it must be 1.
    if (ok && root.IsMap() && root["tessary-settings"]) {
        QString version;
        ok = reader.scalar(root["tessary-settings"], QStringLiteral("tessary-settings"), &version);
        if (ok && version != QLatin1String("1"))
            ok =
                reader.fail(root["tessary-settings"],
                            QStringLiteral("tessary-settings %1 is not a version this program reads (1)").arg(version));
    }
    if (ok && root.IsMap() && root["tessary-fleet"])
        ok = reader.fail(root, QStringLiteral("this is a fleet file, not a settings document; use tessaryctl apply"));
    // An empty file has a null root, skips both checks above and gives no edits and true.
    if (ok)
        ok = reader.settings(root, {QStringLiteral("tessary-settings")}, &document->edits);
    if (!ok)
        *error = reader.error();
    return ok;
}

// Builds the text in a fixed order: origin, the unit's own settings, network, video, labels.
// Settings that read as empty are left out, as are empty origin fields other than model.
QByteArray settingsDocumentOf(const TessaryConnection &c, const UnitOrigin &origin)
{
    YAML::Emitter e;
    e << YAML::BeginMap;
    e << YAML::Key << "tessary-settings" << YAML::Value << 1;
    e << YAML::Key << "unit" << YAML::Value << YAML::Flow << YAML::BeginMap;
    e << YAML::Key << "model" << YAML::Value << utf8(origin.model);
    if (!origin.id.isEmpty())
        e << YAML::Key << "id" << YAML::Value << utf8(origin.id);
    if (!origin.address.isEmpty())
        e << YAML::Key << "address" << YAML::Value << utf8(origin.address);
    if (!origin.firmware.isEmpty())
        e << YAML::Key << "firmware" << YAML::Value << utf8(origin.firmware);
    e << YAML::EndMap;
    for (const UnitSetting &s : UnitSettings::all()) {
        if (s.section == UnitSetting::UnitSection && canChange(c, s) && !s.read(c).isEmpty())
            e << YAML::Key << s.documentKey << YAML::Value << utf8(s.read(c));
    }
    writeSection(e, c, UnitSetting::NetworkSection);
    writeSection(e, c, UnitSetting::VideoSection);
    bool labels = false;
    for (const UnitSetting &s : UnitSettings::all()) {
        if (s.kind != UnitSetting::PortLabels || !canChange(c, s) || c.portCount(s.group) == 0)
            continue;
        if (!labels) {
            e << YAML::Key << "labels" << YAML::Value << YAML::BeginMap;
            labels = true;
        }
        e << YAML::Key << s.documentKey << YAML::Value << YAML::BeginMap;
        // Ports are numbered from 1 in the document but indexed from 0 in the connection: key 1
        // holds label 0. Empty labels are written too.
        for (int i = 1; i <= c.portCount(s.group); ++i)
            e << YAML::Key << i << YAML::Value << utf8(c.label(s.group, i - 1));
        e << YAML::EndMap;
    }
    if (labels)
        e << YAML::EndMap;
    e << YAML::EndMap;
    return QByteArray(e.c_str()) + '\n';
}

// Sifts the edits in three steps: labels beyond the unit's port count, edits with a problem of
// their own, then problems of the remaining edits taken together. Only what is left reaches
// changesFor.
SettingsPlan planSettings(const TessaryConnection &c, const QList<UnitSettings::Edit> &edits)
{
    SettingsPlan plan;
    QList<UnitSettings::Edit> usable;
    const QString model = TessaryModel::modelName(c.modelId());
    for (const UnitSettings::Edit &edit : edits) {
        const UnitSetting &s = *edit.setting;
        // For a unit with 16 ports in the group, labels 17 to 20 are counted as 4 and reported in
        // one sentence at the end.
        if (s.kind == UnitSetting::PortLabels && canChange(c, s) && edit.number > c.portCount(s.group)) {
            ++plan.skippedLabels;
            continue;
        }
        const QString problem = UnitSettings::editProblem(c, edit);
        if (problem.isEmpty()) {
            usable.append(edit);
            continue;
        }
        // One sentence for the network record or a group of labels, not one per field.
        if (!plan.skipped.contains(problem))
            plan.skipped << problem;
    }
    const QString together = UnitSettings::editsProblem(c, usable);
    if (!together.isEmpty()) {
        // Values that only fail together (a static address under DHCP): the network record is left out.
        plan.skipped << together;
        QList<UnitSettings::Edit> kept;
        for (const UnitSettings::Edit &e : usable) {
            if (e.setting->section != UnitSetting::NetworkSection)
                kept.append(e);
        }
        usable = kept;
    }
    if (plan.skippedLabels)
        plan.skipped << QStringLiteral("%1 label%2 of ports the %3 lacks")
                            .arg(plan.skippedLabels)
                            .arg(plan.skippedLabels == 1 ? "" : "s")
                            .arg(model.isEmpty() ? QStringLiteral("unit") : model);
    plan.changes = UnitSettings::changesFor(c, usable);
    return plan;
}
