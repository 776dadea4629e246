/*
 * Updates the firmware of one unit, over the network or by USB, and judges success by what the
 * unit reports afterwards. Both paths find the unit, compare what it runs with a package, and stop
 * there if it is current or newer, unless the request forces the write. The network path then
 * hands the upload to a worker and keeps asking until the same unit answers with the package's
 * versions; the USB path programs the unit and reads its record back. One reporter per run shows
 * stages, progress and results, while the returned CtlResult carries the exit status and the
 * sentence.
 */
#include "ctlupdate.h"

#include "ctlcommands.h"

#include "firmwareupdater.h"
#include "networkfirmwareupdater.h"
#include "tessarykeystore.h"
#include "tessarymodel.h"
#include "tessaryproducts.h"
#include "tessaryxmegafirmware.h"
#include "updateprobe.h"
#include "usbunitsession.h"
#include "visiblenetworkfirmwareupdater.h"
#include "visibleusbtessary.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// The USB product ids also identify the models on the network update port: productId16() of a
// probe's answer is compared with these two.
constexpr uint16_t Product16 = UsbProductTessary16;
constexpr uint16_t Product4 = UsbProductTessary4;

// One stream serves all output here, so buffered pieces of the bar, the lines and the JSON events
// leave in the order they were written. The text is UTF-8 whatever the locale says.
QTextStream &out()
{
    static QTextStream stream(stdout);
    stream.setCodec("UTF-8");
    return stream;
}

// Whatever is not a Tessary 4 is called a Tessary 16, so a product id read from a device must be
// checked against both constants before it comes here.
QString modelOf(uint16_t product)
{
    return product == Product4 ? QStringLiteral("Tessary 4") : QStringLiteral("Tessary 16");
}

QString seconds(qint64 ms)
{
    return QStringLiteral("%1 second%2").arg(QString::number(ms / 1000.0)).arg(ms == 1000 ? "" : "s");
}

// Whole seconds, for a wait that was measured rather than chosen.
QString measuredSeconds(qint64 ms)
{
    // Rounds to the nearest second before formatting: 1499 ms becomes 1000 and reads "1 second",
    // 1500 ms becomes 2000 and reads "2 seconds", and anything under 500 ms reads "0 seconds".
    return seconds((ms + 500) / 1000 * 1000);
}

// Shared by the two places that can recognise a Tessary 4: the early model query, and the device
// information from the update port when that query gave no answer in time.
QString usbOnlySentence(const QString &address)
{
    return QStringLiteral("The unit at %1 is a Tessary 4, which is updated over USB only: connect it by USB and run "
                          "\"tessaryctl update usb:SERIAL\" (tessaryctl discover --usb lists the serial numbers); "
                          "nothing was sent.")
        .arg(address);
}

// How long the unit's service record is waited for before the update port is
// touched: it tells a Tessary 4 (no network update) apart.
constexpr int ModelQueryWaitMs = 1000;

// What the user sees while the update runs: a bar on a terminal, plain lines
// otherwise, or JSON events.
class Reporter {
public:
    // JSON wins over the terminal: with it the bar stays off even when stdout is a terminal, so
    // the control characters of the bar cannot end up between the events.
    explicit Reporter(bool json) : m_json(json), m_terminal(!json && ::isatty(STDOUT_FILENO)) {}

    // Does nothing outside JSON mode, so callers may report an event and a line for the same fact
    // without testing the mode. Compact JSON has no line breaks of its own, so a reader can split
    // the output at newlines; the flush hands over an event at once even through a pipe.
    void event(const QJsonObject &object)
    {
        if (!m_json)
            return;
        out() << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) << "\n";
        out().flush();
    }
    // The counterpart of event(): silent in JSON mode. An open bar is ended first, or the text
    // would be appended to the bar's row.
    void line(const QString &text)
    {
        if (m_json)
            return;
        endBar();
        out() << text << "\n";
        out().flush();
    }
    // The text is stored before drawing because drawBar() reads it from m_stage. On a terminal the
    // bar is redrawn in place with the last percentage; otherwise a line is printed, which line()
    // itself drops in JSON mode.
    void stage(const QString &text)
    {
        m_stage = text;
        event({{"event", "stage"}, {"stage", text}});
        if (m_terminal)
            drawBar();
        else
            line(QStringLiteral("Stage: %1").arg(text));
    }
    // Repeats of the same percentage are dropped. JSON gets each change, while plain output gets a
    // line only when the tens digit changes or at 100: going from 9 to 10 prints, 10 to 14 does
    // not, 14 to 23 prints 23%. The first report of 0 prints no line, since -1 / 10 is 0 in
    // integer division.
    void progress(int percent)
    {
        if (percent == m_percent)
            return;
        const int before = m_percent;
        m_percent = percent;
        event({{"event", "progress"}, {"percent", percent}});
        if (m_terminal)
            drawBar();
        else if (!m_json && (percent / 10 != before / 10 || percent == 100))
            line(QStringLiteral("Progress: %1%").arg(percent));
    }
    // Moves off the bar's row so that later text starts on a fresh line. Calling it with no bar
    // shown does nothing.
    void endBar()
    {
        if (m_barShown) {
            out() << "\n";
            m_barShown = false;
        }
    }

private:
    // Overwrites the row from its start with "\r" and leaves the cursor on it, which is why
    // m_barShown must be set for endBar(). The stage is padded and cut to 36 characters, so a
    // short text wipes out a longer one before it and the row keeps its width.
    void drawBar()
    {
        const int width = 30;
        // Clamped so that both runs of characters have a length of zero or more: 45 percent fills
        // 45 * 30 / 100 = 13 of 30 cells, and the initial -1 fills none.
        const int filled = qBound(0, m_percent, 100) * width / 100;
        out() << "\r" << QString::number(qMax(0, m_percent)).rightJustified(3) << "% ["
              << QString(filled, QLatin1Char('#')) << QString(width - filled, QLatin1Char('-')) << "] "
              << m_stage.leftJustified(36).left(36);
        out().flush();
        m_barShown = true;
    }

    const bool m_json;
    const bool m_terminal;
    bool m_barShown = false;
    // Starts at -1, which no real report equals, so that a first report of 0 is still taken as a
    // change.
    int m_percent = -1;
    QString m_stage;
};

// Keeps the "before" and "after" objects of the events in one shape, so that a reader can compare
// them field by field.
QJsonObject versionsObject(const QString &internal, const QString &release)
{
    return {{"internalVersion", internal}, {"releaseVersion", release}};
}

// What one run of the worker came to, gathered from its signals. The defaults describe a run that
// has reported nothing yet: no status, and still connecting.
struct RunResult {
    int status = -1;
    int stage = NetworkFirmwareUpdater::StageConnecting;
    QString stageText;
    // Set once a stage from StagePreparing on, in the order of the enum, has been reported, and
    // not cleared again. It separates an update from a run that found nothing to send.
    bool uploaded = false;
    QString refusal;
    int deadlineMs = 0;
};

// Blocks until the worker reports completion, but keeps an event loop running so that stages and
// progress show meanwhile. The handlers capture local variables by reference; they are delivered
// to `loop`, which lives in this function, so the connections end with it.
RunResult runWorker(uint16_t product, const uint8_t address[4], const UpdateRequest &request, Reporter &reporter)
{
    NetworkFirmwareUpdater worker(product);
    worker.setPackagePath(request.packageFile);
    worker.setUploadAll(request.force);
    RunResult result;
    // Created before the signals are connected because it is the receiver of them all. Queued
    // delivery runs the handlers in this thread, so the result and the reporter need no lock.
    QEventLoop loop;
    QObject::connect(
        &worker, &NetworkFirmwareUpdater::stageSig, &loop,
        [&](int stage, int blob, int count) {
            const QString text = NetworkFirmwareUpdater::stageText(stage, blob, count);
            // "finish" after a failure is not where it failed: the request before it is.
            if (stage != NetworkFirmwareUpdater::StageFinishing) {
                // Stage and text are kept as a pair: the text goes into the failure sentence, the
                // number later decides how that sentence describes the state of the unit.
                result.stage = stage;
                result.stageText = text;
            }
            result.uploaded = result.uploaded || stage >= NetworkFirmwareUpdater::StagePreparing;
            reporter.stage(text);
        },
        Qt::QueuedConnection);
    QObject::connect(
        &worker, &NetworkFirmwareUpdater::firmwareUpdateProgressSig, &loop,
        [&](int percent) { reporter.progress(percent); }, Qt::QueuedConnection);
    QObject::connect(
        &worker, &NetworkFirmwareUpdater::unitRefusedSig, &loop, [&](const QString &line) { result.refusal = line; },
        Qt::QueuedConnection);
    QObject::connect(
        &worker, &NetworkFirmwareUpdater::firmwaresUpdateCompleteSig, &loop,
        [&](int status) {
            result.status = status;
            loop.quit();
        },
        Qt::QueuedConnection);
    // A completion signalled before exec() starts is not lost: being queued, it waits for the
    // loop, and its quit() then takes effect.
    worker.startUpdate(address);
    loop.exec();
    reporter.endBar();
    result.deadlineMs = worker.lastDeadlineMs();
    return result;
}

// Gives the JSON reader and the caller the same status and sentence: the event goes out here, the
// result is for the caller to return.
CtlResult failure(Reporter &reporter, int exitStatus, const QString &stage, const QString &sentence)
{
    reporter.event({{"event", "error"}, {"stage", stage}, {"exitStatus", exitStatus}, {"message", sentence}});
    return CtlResult::failure(exitStatus, sentence);
}

} // namespace

// Works in the order address, keys, unit, package, upload, restart, so that whatever can be found
// wrong beforehand is reported before the worker starts. A unit that is already current, or newer
// than the package, counts as success when nothing is forced.
CtlResult runUpdate(const UpdateRequest &request)
{
    Reporter reporter(request.json);
    uint8_t address[4] = {};
    if (!VisibleNetworkFirmwareUpdater::parseAddress(request.address, address))
        return CtlResult::failure(CtlUsage, QStringLiteral("\"%1\" is not an IPv4 address.").arg(request.address));
    // The keys are needed before the package can be opened, since its digest prefix comes from
    // them. Checking them first also spares the wait for the unit.
    const TessaryKeyStore &keys = TessaryKeyStore::shared();
    if (!keys.isLoaded())
        return failure(reporter, CtlFileError, QStringLiteral("package"),
                       keys.errorString() + QStringLiteral(" Nothing was sent."));

    // 1. Who is there, and what does it run? A Tessary 4 has no network update:
    // its service record says so before the update port is touched.
    reporter.stage(QStringLiteral("asking the unit for its device information"));
    // The query takes at most a second of the wait, or less if the request allows less: 10000
    // gives 1000, 300 gives 300. No answer is no error here, as the device information below is
    // checked for the model again.
    if (modelAnsweringAt(request.address, qMin(request.answerWaitMs, ModelQueryWaitMs)) == Patchora::ModelTessary4)
        return failure(reporter, CtlInvalidValue, QStringLiteral("reading the device information"),
                       usbOnlySentence(request.address));
    UpdateProbe probe;
    // Measures the real wait, because a refused connection can end well before answerWaitMs and
    // the sentence should give the time that passed.
    QElapsedTimer asked;
    asked.start();
    if (!probe.ask(address, request.answerWaitMs, false)) {
        const QString stage = NetworkFirmwareUpdater::stageText(probe.stage(), 0, 0);
        const QString waited = measuredSeconds(asked.elapsed());
        // Reaching the greeting means that the connection was made, so something listens there but
        // did not identify itself. Stopping earlier means that nobody answered. Both end with
        // CtlNoUnit; only the sentence differs.
        if (probe.stage() >= NetworkFirmwareUpdater::StageGreeting)
            return failure(reporter, CtlNoUnit, stage,
                           QStringLiteral("The device on the update port (9994) of %1 took the connection but did not "
                                          "give its device information; gave up after %2 (stopped while %3).")
                               .arg(request.address, waited, stage));
        return failure(reporter, CtlNoUnit, stage,
                       QStringLiteral("No unit answered on the update port (9994) of %1; gave up after %2 (stopped "
                                      "while %3).")
                           .arg(request.address, waited, stage));
    }
    // Kept for the whole run: the unique id and the product from before the update are what the
    // answer after the restart is checked against.
    const UpdateProtocolDeviceInfo before = probe.info();
    const uint16_t product = before.productId16();
    if (product == Product4)
        return failure(reporter, CtlInvalidValue, QStringLiteral("reading the device information"),
                       usbOnlySentence(request.address));
    if (product != Product16 && product != Product4) {
        // The id is shown as four hexadecimal digits filled with zeros, so 0x2a reads "002a".
        return failure(reporter, CtlNoUnit, QStringLiteral("reading the device information"),
                       QStringLiteral("The device at %1 is not a Tessary (product id %2).")
                           .arg(request.address)
                           .arg(product, 4, 16, QLatin1Char('0')));
    }
    const QString beforeInternal = UpdateProbe::internalVersions(before);
    const QString beforeRelease = UpdateProbe::releaseVersion(before);
    reporter.event({{"event", "unit"},
                    {"address", request.address},
                    {"model", modelOf(product)},
                    {"uniqueId", QString::fromLatin1(before.uniqueId)},
                    {"before", versionsObject(beforeInternal, beforeRelease)}});
    // The texts go into a single arg() call, which fills all the places in one pass: a "%1" inside
    // a version reported by the unit is left as it is instead of being filled by a later argument.
    reporter.line(
        QStringLiteral("%1 at %2 runs %3 (release %4).")
            .arg(modelOf(product), request.address, terminalText(beforeInternal), terminalText(beforeRelease)));

    // 2. The package, checked whole before anything is sent.
    const QString file =
        request.packageFile.isEmpty() ? TessaryXmegaFirmware::packagePath(product) : request.packageFile;
    if (file.isEmpty())
        return failure(reporter, CtlFileError, QStringLiteral("package"),
                       TessaryXmegaFirmware::noPackageSentence(product)
                           + QStringLiteral(" Or name one with --package FILE. Nothing was sent."));
    TessaryXmegaFirmware package(product, false, file, keys.packageDigestPrefix());
    if (package.isEmpty()) {
        const uint16_t other = product == Product16 ? Product4 : Product16;
        // The file is opened again as a package for the other model, just to choose the message.
        // If that works, the file is sound but meant for the other model, which is
        // CtlInvalidValue; if not, the first attempt's error text is given with CtlFileError.
        if (!TessaryXmegaFirmware(other, true, file, QByteArray()).isEmpty()) {
            return failure(
                reporter, CtlInvalidValue, QStringLiteral("package"),
                QStringLiteral("\"%1\" is a package for the %2, but the unit at %3 is a %4; nothing was sent.")
                    .arg(file, modelOf(other), request.address, modelOf(product)));
        }
        return failure(reporter, CtlFileError, QStringLiteral("package"),
                       QStringLiteral("The package \"%1\" cannot be used for the %2: %3 Nothing was sent.")
                           .arg(file, modelOf(product), package.errorString()));
    }
    const QString packageInternal = QString::fromLatin1(package.internalVersionsText());
    reporter.event({{"event", "package"}, {"file", file}, {"sample", package.isSample()}});
    if (package.isSample())
        reporter.line(QStringLiteral("The package %1 is a sample made by tessary-pack, not the maker's firmware.")
                          .arg(QDir::toNativeSeparators(file)));
    const QString packageRelease = package.GetReleaseVersion();
    // The verdict sorts the rest: a newer or current unit ends the run here unless forced, and any
    // other verdict goes on to the upload.
    const FirmwareVerdict verdict = FirmwareVersions::compare(beforeInternal, beforeRelease, package);
    if (verdict == FirmwareVerdict::UnitNewer) {
        if (!request.force) {
            // "after" repeats "before" because nothing was written, and "current" is false since
            // the unit does not run the package's version. "firmware" tells this case from a unit
            // that is behind.
            reporter.event({{"event", "result"},
                            {"updated", false},
                            {"current", false},
                            {"firmware", FirmwareVersions::word(verdict)},
                            {"before", versionsObject(beforeInternal, beforeRelease)},
                            {"after", versionsObject(beforeInternal, beforeRelease)}});
            reporter.line(QStringLiteral("The unit runs newer software than the package (%1, release %2); nothing "
                                         "was written (--force writes the older package, a downgrade).")
                              .arg(packageInternal, packageRelease));
            return CtlResult::ok();
        }
        // A forced downgrade goes on from here: `current` below is false for this verdict, so the
        // next check lets it pass to the worker.
        reporter.line(QStringLiteral("This is a downgrade: the package (%1, release %2) is older than what the unit "
                                     "runs.")
                          .arg(packageInternal, packageRelease));
    }
    const bool current = verdict == FirmwareVerdict::Current;
    if (current && !request.force) {
        reporter.event({{"event", "result"},
                        {"updated", false},
                        {"current", true},
                        {"before", versionsObject(beforeInternal, beforeRelease)},
                        {"after", versionsObject(beforeInternal, beforeRelease)}});
        reporter.line(QStringLiteral("The unit is current; nothing was written (--force updates it all the same)."));
        return CtlResult::ok();
    }

    // 3. The update itself.
    const RunResult run = runWorker(product, address, request, reporter);
    if (run.status != NetworkFirmwareUpdater::Succeeded) {
        QString why;
        int exitStatus = CtlLinkDropped;
        // The kind of failure picks the exit status: a refused upload or commit is CtlRefused,
        // another product is CtlInvalidValue, and a timeout or anything else keeps CtlLinkDropped.
        switch (run.status) {
        case NetworkFirmwareUpdater::UploadFailed:
        case NetworkFirmwareUpdater::CommitFailed:
            exitStatus = CtlRefused;
            why = run.refusal.isEmpty() ? QStringLiteral("the unit did not take it")
                                        : QStringLiteral("the unit refused it (%1)").arg(run.refusal);
            break;
        case NetworkFirmwareUpdater::WrongProduct:
            exitStatus = CtlInvalidValue;
            why = QStringLiteral("the unit reported another product");
            break;
        case NetworkFirmwareUpdater::StageTimedOut:
            why = QStringLiteral("the unit kept reporting but did not end it within %1").arg(seconds(run.deadlineMs));
            break;
        default:
            // Up to the device information the link may never have worked, so the sentence speaks
            // of an answer that did not come; after it there was a working link, which dropped.
            why = run.stage <= NetworkFirmwareUpdater::StageDeviceInfo
                      ? QStringLiteral("the unit did not give its device information in time")
                      : QStringLiteral("the link dropped");
            break;
        }
        // The commit is the one stage where the outcome is left open, since the failure may have
        // come after the unit acted on it. This relies on run.stage not having been moved on to
        // the finishing stage.
        const QString kept = run.stage == NetworkFirmwareUpdater::StageCommitting
                                 ? QStringLiteral("the unit may not have taken the new firmware")
                                 : QStringLiteral("the unit keeps its firmware");
        return failure(reporter, exitStatus, run.stageText,
                       QStringLiteral("The update of %1 failed while %2: %3; %4. Run the update again to complete it.")
                           .arg(request.address, run.stageText, why, kept));
    }
    // The worker succeeded without reaching a sending stage, so no restart follows. Without this
    // return the code below would wait for one and report an update that did not take place.
    if (!run.uploaded) {
        reporter.event({{"event", "result"},
                        {"updated", false},
                        {"current", true},
                        {"before", versionsObject(beforeInternal, beforeRelease)},
                        {"after", versionsObject(beforeInternal, beforeRelease)}});
        reporter.line(QStringLiteral("The unit is current; nothing was written."));
        return CtlResult::ok();
    }

    // 4. The unit restarts with the new firmware: wait until it says so. What
    // answers must be the unit that was updated, not another device.
    reporter.stage(QStringLiteral("waiting for the unit to restart"));
    // Read up to the first zero byte but no further than the field, so an id that fills the field
    // completely is still taken whole. The id after the restart is read the same way, which makes
    // the two comparable.
    const QByteArray uniqueId(before.uniqueId, int(strnlen(before.uniqueId, sizeof before.uniqueId)));
    QElapsedTimer clock;
    // Started after the worker has ended, so the upload does not use up the time allowed for the
    // restart.
    clock.start();
    QString afterInternal;
    QString afterRelease;
    bool back = false;
    bool lastAnswered = false;
    QString stranger;
    // Ends when the unit is back, when another device answers or when the time is used up. An
    // answer with the old versions does not end it, because the unit may be asked before it has
    // restarted.
    while (!back && stranger.isEmpty() && clock.elapsed() < request.restartWaitMs) {
        UpdateProbe again;
        // A question may use what is left of the wait: with 60000 allowed and 45000 gone, 15000.
        // The lower bound of 1 covers the clock running out between the loop's test and this line.
        lastAnswered = again.ask(address, int(qMax<qint64>(1, request.restartWaitMs - clock.elapsed())), true);
        if (lastAnswered) {
            const UpdateProtocolDeviceInfo &info = again.info();
            const QByteArray id(info.uniqueId, int(strnlen(info.uniqueId, sizeof info.uniqueId)));
            // Both must match. The address alone proves little after a restart, as another device
            // may hold it by then.
            if (id != uniqueId || info.productId16() != product) {
                stranger = QStringLiteral("%1 (unique id %2)")
                               .arg(info.productId16() == Product16 || info.productId16() == Product4
                                        ? modelOf(info.productId16())
                                        : QStringLiteral("a device with product id %1")
                                              .arg(info.productId16(), 4, 16, QLatin1Char('0')),
                                    terminalText(QString::fromLatin1(id)));
                break;
            }
            afterInternal = UpdateProbe::internalVersions(info);
            afterRelease = UpdateProbe::releaseVersion(info);
            // Success is measured against the package, not by "newer than before", so a forced
            // downgrade is also complete once the unit reports the older version.
            back = FirmwareVersions::compare(afterInternal, afterRelease, package) == FirmwareVerdict::Current;
        }
        if (!back) {
            // Waits 250 ms between questions without blocking the event loop, so a unit that
            // answers at once with its old versions is not asked in a tight loop.
            QEventLoop pause;
            QTimer::singleShot(250, &pause, &QEventLoop::quit);
            pause.exec();
        }
    }
    if (!stranger.isEmpty())
        return failure(
            reporter, CtlNoUnit, QStringLiteral("restart"),
            QStringLiteral("The unit at %1 took the update, but the update is not confirmed: what answers "
                           "there now is %2, not the %3 (unique id %4) that was updated.")
                .arg(request.address, stranger, modelOf(product), terminalText(QString::fromLatin1(uniqueId))));
    if (!back) {
        // Only a unit that is answering now "still reports" anything.
        const QString what =
            !lastAnswered || afterInternal.isEmpty()
                ? QStringLiteral("did not come back within %1").arg(seconds(request.restartWaitMs))
                : QStringLiteral("still reports %1 (release %2) after %3")
                      .arg(terminalText(afterInternal), terminalText(afterRelease), seconds(request.restartWaitMs));
        return failure(reporter, CtlNoUnit, QStringLiteral("restart"),
                       QStringLiteral("The unit at %1 took the update but %2 (stage: restart). Run the update again "
                                      "once it answers.")
                           .arg(request.address, what));
    }
    reporter.event({{"event", "result"},
                    {"updated", true},
                    {"current", true},
                    {"before", versionsObject(beforeInternal, beforeRelease)},
                    {"after", versionsObject(afterInternal, afterRelease)}});
    reporter.line(QStringLiteral("Updated %1 at %2: %3 (release %4) -> %5 (release %6).")
                      .arg(modelOf(product), request.address, terminalText(beforeInternal), terminalText(beforeRelease),
                           terminalText(afterInternal), terminalText(afterRelease)));
    return CtlResult::ok();
}

// Follows the same decisions as the network path, but takes the package through the updater and
// has no restart wait: the record is read back once programming has ended.
CtlResult runUsbUpdate(const QString &serial, const UpdateRequest &request)
{
    Reporter reporter(request.json);
    if (!request.packageFile.isEmpty())
        return CtlResult::failure(CtlUsage,
                                  QStringLiteral("--package is for units on the network, not usb:%1.").arg(serial));
    reporter.stage(QStringLiteral("looking for the unit on USB"));
    UsbUnitScan scan;
    const CtlResult scanned = scan.scan(request.answerWaitMs, serial);
    if (scanned.failed())
        return scanned;
    const UsbUnitScan::Unit *unit = scan.find(serial);
    if (!unit)
        return failure(reporter, CtlNoUnit, QStringLiteral("looking for the unit"),
                       QStringLiteral("No unit with serial number %1 is attached by USB.").arg(serial));
    const QString where = QStringLiteral("%1 at usb:%2").arg(unit->device->modelName(), serial);
    // The unit can be attached and still not usable. Its status and sentence are passed on
    // unchanged, but through failure(), so that JSON mode gets an event too.
    const CtlResult ready = usbUnitReady(*unit, QStringLiteral("usb:") + serial, request.answerWaitMs);
    if (ready.failed())
        return failure(reporter, ready.status, QStringLiteral("looking for the unit"), ready.error);

    FirmwareUpdater updater;
    updater.setDevice(unit->device->device());
    const uint16_t product = uint16_t(updater.productId());
    const FirmwareVerdict verdict = updater.firmwareVerdict();
    if (verdict == FirmwareVerdict::NoPackage)
        return failure(reporter, CtlFileError, QStringLiteral("package"),
                       TessaryXmegaFirmware::noPackageSentence(product) + QStringLiteral(" Nothing was sent."));
    // Current and newer units are told apart in the event by "current" and "firmware", and both
    // count as success. With --force a current unit falls through to programming, and a newer one
    // does so after the downgrade line.
    if (verdict == FirmwareVerdict::Current && !request.force) {
        reporter.event({{"event", "result"}, {"updated", false}, {"current", true}, {"firmware", "current"}});
        reporter.line(QStringLiteral("%1 is current; nothing was written.").arg(where));
        return CtlResult::ok();
    }
    if (verdict == FirmwareVerdict::UnitNewer) {
        if (!request.force) {
            reporter.event({{"event", "result"}, {"updated", false}, {"current", false}, {"firmware", "newer"}});
            reporter.line(QStringLiteral("%1 runs newer software than the package; nothing was written (--force "
                                         "writes the older package, a downgrade).")
                              .arg(where));
            return CtlResult::ok();
        }
        reporter.line(QStringLiteral("This is a downgrade: the package is older than what %1 runs.").arg(where));
    }

    reporter.stage(QStringLiteral("programming the unit"));
    // Replaces the initial -1, so that the bar and the JSON events start from 0 before the
    // updater's first report.
    reporter.progress(0);
    QObject::connect(
        &updater, &FirmwareUpdater::firmwareProgress, &updater,
        [&reporter](float fraction) { reporter.progress(int(fraction * 100.0f + 0.001f)); }, Qt::QueuedConnection);
    // Stays -1 until the updater reports, so a run without a status is handled as a failure below.
    int code = -1;
    QEventLoop loop;
    QObject::connect(
        &updater, &FirmwareUpdater::firmwareUpdated, &loop,
        [&](int status) {
            code = status;
            loop.quit();
        },
        Qt::QueuedConnection);
    updater.start();
    loop.exec();
    // The completion signal is sent before the run has fully ended. Waiting here lets it end
    // before its status is read and before the updater goes out of scope.
    updater.wait();
    QCoreApplication::processEvents(); // the last progress reports

    const QString cause = QString::fromUtf8(updater.lastStatus());
    if (code == 1)
        return failure(reporter, CtlInvalidValue, QStringLiteral("package"),
                       QStringLiteral("There is no firmware package for %1; nothing was sent.").arg(where));
    // The two cases differ in what happened to the unit: a refused package was stopped beforehand
    // and is a file error, anything else is a programming run that broke off and should be
    // repeated.
    if (code != 0) {
        // A refused package never reached the unit; anything else stopped in a stage.
        if (updater.lastRunRefusedPackage())
            return failure(reporter, CtlFileError, QStringLiteral("package"),
                           cause + QStringLiteral(" Nothing was sent."));
        return failure(reporter, CtlLinkDropped, QStringLiteral("programming"),
                       QStringLiteral("Programming %1 failed (%2). Run the update again to complete it.")
                           .arg(where, cause.contains(QLatin1String("ERROR"))
                                           ? cause
                                           : QStringLiteral("the unit ran its bootloader and was restarted")));
    }
    // The unit must now report the package's record.
    bool nowCurrent = false;
    // Two things can go wrong and both count as unconfirmed: the call itself can fail, or it can
    // succeed and find another record than the package's. A status of 0 alone is therefore not
    // reported as an update.
    if (!updater.isFirmwareCurrent(&nowCurrent) || !nowCurrent)
        return failure(reporter, CtlLinkDropped, QStringLiteral("checking"),
                       QStringLiteral("%1 took the package but does not report it. Run the update again.").arg(where));
    reporter.event({{"event", "result"}, {"updated", true}, {"current", true}});
    reporter.line(QStringLiteral("Updated %1.").arg(where));
    return CtlResult::ok();
}
