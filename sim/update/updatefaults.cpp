/*
 * Turns the update keys of a unit's options into an UpdateSettings and supplies the matching help
 * text. One function registers the key names, one reads their values and stops at the first bad
 * one, and one describes them to the user. They share no table: each spells out the names itself,
 * so a new key needs an entry in all three. The faults read here are later acted out by the
 * service and its sessions.
 */
#include "updatefaults.h"

#include "updateprotocolunitencoder.h"

#include <QRegularExpression>

namespace Sim {

namespace {

// Leaves out alone on failure, so callers can pass a settings field directly. Text that is empty,
// has trailing letters or exceeds 100000000 fails: 5x and 200000000 are both refused.
bool number(const QString &text, int minimum, int &out)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < minimum || v > 100000000)
        return false;
    out = v;
    return true;
}

} // namespace

void registerUpdateServiceKeys()
{
    // A name registered here but without a branch in updateSettingsFor() would be passed over
    // there without an error and have no effect.
    for (const char *key : {"update-port", "update-restart-ms", "update-greeting", "update-drop-at",
                            "update-drop-after-bytes", "update-refuse-prepare", "update-error", "update-progress-ms",
                            "update-endless", "update-repeat-ms", "update-verify-says", "update-back-as"})
        registerServiceKey(QLatin1String(key), true);
    registerServiceKey(QStringLiteral("update-refuse-commit"), false);
    registerServiceKey(QStringLiteral("update-no-restart"), false);
}

bool updateSettingsFor(const UnitOptions &options, UpdateSettings &out, QString *error)
{
    // Starts from the defaults, so nothing remains from an earlier call. After a failure out holds
    // the keys read before the bad one; addUpdateService() then discards it.
    out = UpdateSettings();
    const QMap<QString, QString> &keys = options.serviceKeys;
    // Returns false so that a branch can fill the error and leave in one step. A port of 70000
    // gives: "update-port" needs a port number from 0 to 65535, not "70000". The pointer is
    // written without a check and must not be null.
    const auto bad = [error](const QString &key, const QString &value, const QString &what) {
        *error = QStringLiteral("\"%1\" %2, not \"%3\".").arg(key, what, value);
        return false;
    };
    // The map is sorted by key, so with several bad values the alphabetically first one is
    // reported: update-endless before update-port.
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const QString &key = it.key();
        const QString &value = it.value();
        int n = 0;
        if (key == QLatin1String("update-port")) {
            // number() allows far more than a port can hold, so the upper limit is checked before
            // the narrowing cast. 0 passes and lets the system choose a port.
            if (!number(value, 0, n) || n > 65535)
                return bad(key, value, QStringLiteral("needs a port number from 0 to 65535"));
            out.port = quint16(n);
        } else if (key == QLatin1String("update-restart-ms")) {
            if (!number(value, 0, out.restartMs))
                return bad(key, value, QStringLiteral("needs a whole number of milliseconds"));
        } else if (key == QLatin1String("update-greeting")) {
            // A bad or silent greeting wins over a drop at the greeting, because the session's
            // start() looks at the drop in the normal case alone.
            if (value == QLatin1String("normal"))
                out.faults.greeting = UpdateFaults::NormalGreeting;
            else if (value == QLatin1String("bad"))
                out.faults.greeting = UpdateFaults::BadGreeting;
            else if (value == QLatin1String("silent"))
                out.faults.greeting = UpdateFaults::SilentGreeting;
            else
                return bad(key, value, QStringLiteral("is normal, bad or silent"));
        } else if (key == QLatin1String("update-drop-at")) {
            // Splits at the first dash: prepare-3 gives prepare and 3. after-commit gives after
            // and commit, which matches no stage, so it is compared whole further down. commit-2
            // fails because only prepare takes a count.
            const QString stage = value.section(QLatin1Char('-'), 0, 0);
            const QString count = value.section(QLatin1Char('-'), 1);
            // In the prepare test, number() stores the count while the condition is evaluated; a
            // plain prepare leaves dropAtPrepare at its default.
            if (stage == QLatin1String("greeting") && count.isEmpty())
                out.faults.dropAt = UpdateFaults::DropAtGreeting;
            else if (stage == QLatin1String("deviceinfo") && count.isEmpty())
                out.faults.dropAt = UpdateFaults::DropAtDeviceInfo;
            else if (stage == QLatin1String("prepare")
                     && (count.isEmpty() || number(count, 1, out.faults.dropAtPrepare)))
                out.faults.dropAt = UpdateFaults::DropAtPrepare;
            else if (stage == QLatin1String("commit") && count.isEmpty())
                out.faults.dropAt = UpdateFaults::DropAtCommit;
            else if (stage == QLatin1String("finish") && count.isEmpty())
                out.faults.dropAt = UpdateFaults::DropAtFinish;
            else if (value == QLatin1String("after-commit"))
                out.faults.dropAt = UpdateFaults::DropAfterCommit;
            else
                return bad(
                    key, value,
                    QStringLiteral("is greeting, deviceinfo, prepare, prepare-N, commit, after-commit or finish"));
        } else if (key == QLatin1String("update-drop-after-bytes")) {
            if (!number(value, 0, n))
                return bad(key, value, QStringLiteral("needs a whole number of bytes"));
            out.faults.dropAfterBytes = n;
        } else if (key == QLatin1String("update-refuse-prepare")) {
            if (!number(value, 1, out.faults.refusePrepare))
                return bad(key, value, QStringLiteral("needs the number of the prepare to refuse, from 1"));
        } else if (key == QLatin1String("update-refuse-commit")) {
            bool on = false;
            if (!parseBool(value, on))
                return bad(key, value, QStringLiteral("is true or false"));
            out.faults.refuseCommit = on;
        } else if (key == QLatin1String("update-no-restart")) {
            bool on = false;
            if (!parseBool(value, on))
                return bad(key, value, QStringLiteral("is true or false"));
            // Acted on by the service's restart(), which then does not start its timer, and not by
            // a session.
            out.faults.noRestart = on;
        } else if (key == QLatin1String("update-error")) {
            bool found = false;
            // Compares with the encoder's own reason texts, ignoring case, so No Resource matches.
            // The loop relies on the codes from syntax to rejected being consecutive, and the list
            // in the message below is kept by hand. Both refusal faults send the chosen reason.
            for (int r = UpdateProtocolErrorSyntax; r <= UpdateProtocolErrorRejected; ++r) {
                if (value.compare(QLatin1String(UpdateProtocolUnitEncoder::reasonText(UpdateProtocolErrorCodeId(r))),
                                  Qt::CaseInsensitive)
                    == 0) {
                    out.faults.refuseReason = UpdateProtocolErrorCodeId(r);
                    found = true;
                }
            }
            if (!found)
                return bad(key, value,
                           QStringLiteral("is one of syntax, invalid value, unsupported request, unsupported "
                                          "parameter, no resource, invalid size, invalid state, checksum mismatch, "
                                          "commit failed, rejected"));
        } else if (key == QLatin1String("update-endless")) {
            // One stage at a time: each word takes the place of the final answer to a prepare, a
            // blob or a commit, so the client never gets an ok there.
            if (value == QLatin1String("chatter"))
                out.faults.endless = UpdateFaults::ChatterAfterPrepare;
            else if (value == QLatin1String("verify"))
                out.faults.endless = UpdateFaults::VerifyForEver;
            else if (value == QLatin1String("erase"))
                out.faults.endless = UpdateFaults::EraseForEver;
            else
                return bad(key, value, QStringLiteral("is chatter, verify or erase"));
        } else if (key == QLatin1String("update-back-as")) {
            if (value == QLatin1String("other-id"))
                out.faults.backAs = UpdateFaults::BackAsOtherId;
            else if (value == QLatin1String("other-product"))
                out.faults.backAs = UpdateFaults::BackAsOtherProduct;
            else
                return bad(key, value, QStringLiteral("is other-id or other-product"));
        } else if (key == QLatin1String("update-verify-says")) {
            // The word goes into the status line as it is, so white space could split that line.
            // Empty is refused because verify() takes an empty word to mean that the fault is off.
            if (value.isEmpty() || value.size() > 20 || value.contains(QRegularExpression(QStringLiteral("\\s"))))
                return bad(key, value, QStringLiteral("needs a word of at most 20 characters"));
            out.faults.verifySays = value;
        } else if (key == QLatin1String("update-repeat-ms")) {
            // From 1, because a timer with an interval of 0 would fire on every pass of the event
            // loop.
            if (!number(value, 1, out.faults.repeatMs))
                return bad(key, value, QStringLiteral("needs a whole number of milliseconds from 1"));
        } else if (key == QLatin1String("update-progress-ms")) {
            // 0 means no pauses: the lines go out at once and verify progress follows the arriving
            // bytes.
            if (!number(value, 0, out.faults.progressMs))
                return bad(key, value, QStringLiteral("needs a whole number of milliseconds"));
        }
    }
    return true;
}

// The defaults named here (2000, 500, rejected) are plain text and not read from UpdateSettings,
// so a change there has to be repeated here.
QString updateUsageText()
{
    return QStringLiteral(
        "\n"
        "Firmware update (each unit serves the update protocol on TCP 9994 of its address):\n"
        "  update-port=N            unit key: another update port (0 picks a free one)\n"
        "  update-restart-ms=M      how long the restart after a committed update takes (default 2000)\n"
        "Update faults (options for every unit, or unit keys without the dashes;\n"
        "faulty-connections=K limits them to the first K update connections):\n"
        "  --update-greeting bad|silent      a line that is no greeting, or none at all\n"
        "  --update-drop-at STAGE            drop the link at greeting, deviceinfo, prepare,\n"
        "                                    prepare-N (the Nth), commit, after-commit (right after\n"
        "                                    the commit's \"ok\") or finish\n"
        "  --update-drop-after-bytes N       drop the link after N bytes of blob data\n"
        "  --update-refuse-prepare N         refuse the Nth prepare with --update-error\n"
        "  --update-refuse-commit            refuse the commit with --update-error\n"
        "  --update-error REASON             the reason, e.g. \"no resource\" (default rejected)\n"
        "  --update-progress-ms M            pause M ms before each verify, erase and write status line\n"
        "  --update-no-restart               after a committed update the unit never comes back\n"
        "  --update-endless chatter|verify|erase   never end a stage but keep talking: an unknown line\n"
        "                                    after \"prepare:\", \"status: verify=99\" after a blob, or\n"
        "                                    \"status: erase=50\" after \"commit\", every --update-repeat-ms\n"
        "  --update-repeat-ms M              how often (default 500)\n"
        "  --update-back-as other-id|other-product   after the restart another device answers\n"
        "  --update-verify-says WORD         every \"status: verify=\" line carries WORD, e.g. 4294967295\n");
}

} // namespace Sim
