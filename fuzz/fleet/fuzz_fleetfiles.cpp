// Arbitrary bytes as a settings document and as a fleet file: each is read or
// refused with its place in the file, every value read belongs to a row of the
// settings table, and nothing crashes. A fleet file's settings: names are not
// followed (the file stands in a folder of its own that holds nothing else).

#include "fleetfile.h"
#include "settingsdocument.h"

#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>

namespace {
void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void checkEdits(const QList<UnitSettings::Edit> &edits)
{
    for (const UnitSettings::Edit &e : edits) {
        check(e.setting != nullptr, "every value has its setting");
        check(UnitSettings::readProblem(*e.setting, e.value).isEmpty(), "every value read is one of its setting");
        check((e.setting->kind == UnitSetting::PortLabels) == (e.number >= 1), "port numbers for labels only");
    }
}

void checkError(const QString &error, const QString &file)
{
    static const QRegularExpression place(QStringLiteral("^[^:]+:\\d+:\\d+: .+|^Cannot read .+"));
    check(error.startsWith(file) || error.startsWith(QLatin1String("Cannot read")), "errors name the file");
    check(place.match(error).hasMatch(), "errors give the line and column");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    SettingsDocument document;
    QString error;
    const QString file = QStringLiteral("/nonexistent-fuzz-folder/fuzz.yaml");
    if (SettingsDocument::parse(text, file, &document, &error))
        checkEdits(document.edits);
    else
        checkError(error, file);
    FleetFile fleet;
    error.clear();
    if (FleetFile::parse(text, file, &fleet, &error)) {
        for (const FleetEntry &entry : fleet.units) {
            check(!entry.match.trimmed().isEmpty(), "every entry matches something");
            checkEdits(entry.edits);
        }
    } else {
        checkError(error, file);
    }
    return 0;
}
