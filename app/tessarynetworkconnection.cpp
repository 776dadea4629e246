/*
 * Serves one unit over the network behind the TessaryConnection interface. Getters read m_state
 * and setters write to it, while the NetworkConnection built on the same state carries the
 * traffic; changes in the state come back through the listener methods at the end, which turn them
 * into signals. setAddressText() opens the link, and sendChanges() closes it once nothing is left
 * to acknowledge. The firmware questions are answered from the versions the view knows, worked out
 * at the first question and then kept.
 */
#include "tessarynetworkconnection.h"

#include "bytewriter.h"
#include "functionaldescription.h"
#include "networkconnection.h"
#include "tessarymodel.h"
#include "tessaryxmegafirmware.h"
#include "unicastaddress.h"
#include "visibletessary.h"

#include <QHostAddress>
#include <QPointer>

using namespace Patchora;

namespace {
// One to eight hexadecimal digits, nothing else (no prefix, no blanks).
bool isUnsignedHex(const QString &field)
{
    // Eight digits are the most a 32-bit value can need. "1F" passes, while "0x1F" fails on the x.
    if (field.isEmpty() || field.size() > 8)
        return false;
    for (QChar c : field) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
              || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    }
    return true;
}
} // namespace

TessaryNetworkConnection::TessaryNetworkConnection(VisibleTessary *view, QObject *parent)
    : TessaryConnection(parent)
    , m_view(view)
{
    // Gives name() an answer before the unit itself has reported one.
    if (m_view)
        m_state.setFriendlyName(m_view->name().toUtf8());
    m_networkConnection = std::make_unique<NetworkConnection>(&m_state);
    m_networkConnection->setUseLoopback(false);
    connect(m_networkConnection.get(), &NetworkConnection::changesDiscarded, this,
            &TessaryConnection::changesDiscardedSignal);
    // Queued: sendChanges() may end with the owner deleting this connection and
    // its link, which must not happen inside the link's own call.
    connect(
        m_networkConnection.get(), &NetworkConnection::sendingSettled, this,
        [this] {
            // The link can settle without anyone having asked to end, hence the flag.
            // sendChanges() tests the link again, since new changes may have been made before this
            // queued call runs.
            if (m_endWhenSettled)
                sendChanges();
        },
        Qt::QueuedConnection);
    // Refusals are passed on as they come; they do not end the connection here.
    connect(m_networkConnection.get(), &NetworkConnection::blockRefused, this, &TessaryConnection::changeRefusedSignal);
    connect(m_networkConnection.get(), &NetworkConnection::attemptFailed, this, [this](const QString &reason) {
        reportUnreachable(tr("Could not reach the unit at %1: %2.").arg(m_addressText, reason));
    });
    connect(m_networkConnection.get(), &NetworkConnection::incompatibleUnit, this, [this](const QString &version) {
        // An empty version means that the unit's answer could not be read, which gets its own
        // message.
        reportUnreachable(version.isEmpty()
                              ? tr("The unit at %1 reports a protocol version that cannot be read.").arg(m_addressText)
                              : tr("The unit at %1 speaks protocol version %2, which this program does not support.")
                                    .arg(m_addressText, version));
    });
    // Added last, so setting the name above does not call back into this object during
    // construction.
    m_state.addListener(this);
}

TessaryNetworkConnection::~TessaryNetworkConnection()
{
    // The link goes first: closing it reports into the state.
    m_networkConnection.reset();
    // Removed after the link is gone, so that state changes caused by its closing can still be
    // passed on as signals.
    m_state.removeListener(this);
}

bool TessaryNetworkConnection::isConnected() const
{
    // Anything but Absent counts as connected here, whereas connectionChangedSignal() carries true
    // for Present alone.
    return m_state.presence() != Absent;
}

// Ends the connection in one or two passes. If the link is up with changes unacknowledged, the
// first pass just notes the wish and returns; the link's sendingSettled signal then calls this
// again, and that pass emits allChangesSent() and stops the link. With everything sent, or the
// link down, a single pass does it all.
void TessaryNetworkConnection::sendChanges()
{
    NetworkConnection &link = *m_networkConnection;
    // While the link is up the wait for the last acknowledgement is bounded by
    // the link's own time-out, after which the link closes; either way the link
    // says when it settles.
    if (link.isLinkUp() && !link.allSent()) {
        m_endWhenSettled = true;
        return;
    }
    // Cleared before the signals below, so a later settling of the link does not end the
    // connection a second time.
    m_endWhenSettled = false;
    // With the link down nothing more can be delivered: what is left is
    // reported before the caller hears that sending has ended.
    link.discardUndelivered();
    const QPointer<TessaryNetworkConnection> alive(this);
    emit allChangesSent();
    if (alive) // the owner may delete the connection on the signal
        m_networkConnection->stop();
}

// True means that the text was accepted and the link told to open, not that the unit answered. A
// failed attempt is reported later through the link's signals.
bool TessaryNetworkConnection::setAddressText(const QString &text)
{
    // Kept before parsing, so networkSettings() returns the text as typed even when it is refused.
    m_addressText = text;
    QHostAddress address;
    QString refusal;
    if (!UnicastAddress::parse(text, &address, &refusal)) {
        reportUnreachable(refusal);
        return false;
    }
    // Port and address must both be set before open().
    m_networkConnection->setPort(m_port);
    const quint32 value = address.toIPv4Address();
    uint8_t bytes[4];
    // The number is in host order and the link takes the bytes with the highest first: 0x01020304
    // is stored as 1, 2, 3, 4.
    ByteOrder::storeU32be(bytes, value);
    m_networkConnection->setAddress(bytes);
    m_networkConnection->open();
    return true;
}

QString TessaryNetworkConnection::name() const
{
    return QString::fromUtf8(m_state.friendlyName());
}

void TessaryNetworkConnection::setName(const QString &name)
{
    m_state.setFriendlyName(name.toUtf8());
}

LayoutId TessaryNetworkConnection::viewLayout() const
{
    // Solo hides the stored layout: with 3x3 stored and solo on, the answer is Layout1x1.
    return m_state.soloEnabled() ? Layout1x1 : m_state.layout();
}

void TessaryNetworkConnection::setViewLayout(LayoutId layout)
{
    Configuration config;
    if (layout == Layout1x1) {
        // Solo is one full-screen view; the stored layout keeps the last multi-view one.
        config.soloEnabled = true;
        // The layout field of `config` was never filled in, so LayoutFlag must stay out; otherwise
        // the remembered multi-view layout would be overwritten.
        m_state.setConfiguration(config, SoloFlag);
    } else {
        config.layout = layout;
        config.soloEnabled = false;
        // Both flags are needed: if solo stayed on, viewLayout() would go on answering Layout1x1
        // despite the new layout.
        m_state.setConfiguration(config, LayoutFlag | SoloFlag);
    }
}

// The flag says which field of `config` is meant. The setters below pass a fresh Configuration
// with one field filled in, so the flag has to match that field.
void TessaryNetworkConnection::changeConfiguration(ConfigurationFlags flag, const Configuration &config)
{
    m_state.setConfiguration(config, flag);
}

OutputFormat TessaryNetworkConnection::outputFormat() const
{
    return m_state.outputFormat();
}

void TessaryNetworkConnection::setOutputFormat(OutputFormat format)
{
    Configuration c;
    c.outputFormat = format;
    changeConfiguration(OutputFormatFlag, c);
}

bool TessaryNetworkConnection::widescreenSD() const
{
    return m_state.widescreenSD();
}

void TessaryNetworkConnection::setWidescreenSD(bool enabled)
{
    Configuration c;
    c.widescreenSD = enabled;
    changeConfiguration(WidescreenFlag, c);
}

bool TessaryNetworkConnection::displayBorder() const
{
    return m_state.displayBorder();
}

void TessaryNetworkConnection::setDisplayBorder(bool onOff)
{
    Configuration c;
    c.displayBorder = onOff;
    changeConfiguration(BorderFlag, c);
}

bool TessaryNetworkConnection::displayLabels() const
{
    return m_state.displayLabels();
}

void TessaryNetworkConnection::setDisplayLabels(bool onOff)
{
    Configuration c;
    c.displayLabels = onOff;
    changeConfiguration(LabelsFlag, c);
}

bool TessaryNetworkConnection::displayAudioMeters() const
{
    return m_state.displayAudioMeters();
}

void TessaryNetworkConnection::setDisplayAudioMeters(bool onOff)
{
    Configuration c;
    c.displayAudioMeters = onOff;
    changeConfiguration(AudioMetersFlag, c);
}

bool TessaryNetworkConnection::displaySdiTally() const
{
    return m_state.displaySdiTally();
}

void TessaryNetworkConnection::setDisplaySdiTally(bool onOff)
{
    Configuration c;
    c.displaySdiTally = onOff;
    changeConfiguration(SdiTallyFlag, c);
}

int TessaryNetworkConnection::portCount(PortGroup group) const
{
    return m_state.portCount(group);
}

// The audio source is not a setting of its own but the input routed to a particular output; the
// solo source works the same way with another output.
int TessaryNetworkConnection::audioSource() const
{
    return m_state.route(Output, unsigned(audioOutputIndex()));
}

void TessaryNetworkConnection::setAudioSource(int source)
{
    // A change list with a single entry: output index first, then source.
    m_state.setRoutes(Output, {{uint32_t(audioOutputIndex()), int32_t(source)}});
}

int TessaryNetworkConnection::soloSource() const
{
    return m_state.route(Output, unsigned(soloOutputIndex()));
}

void TessaryNetworkConnection::setSoloSource(int source)
{
    m_state.setRoutes(Output, {{uint32_t(soloOutputIndex()), int32_t(source)}});
}

QString TessaryNetworkConnection::label(PortGroup group, int index) const
{
    // A negative index has to be caught before the conversion, since -1 as unsigned would become a
    // huge index.
    return index < 0 ? QString() : QString::fromUtf8(m_state.label(group, unsigned(index)));
}

void TessaryNetworkConnection::setLabels(PortGroup group, const LabelChanges &changes)
{
    m_state.setLabels(group, changes);
}

LockState TessaryNetworkConnection::lockState(PortGroup group, int index) const
{
    // A negative index reads as Unlocked.
    return index < 0 ? Unlocked : m_state.lock(group, unsigned(index));
}

void TessaryNetworkConnection::setLocks(PortGroup group, const LockChanges &changes)
{
    m_state.setLocks(group, changes);
}

int TessaryNetworkConnection::serialDirection(int index) const
{
    // A negative index reads as Auto.
    return index < 0 ? int(Auto) : int(m_state.serialDirection(unsigned(index)));
}

void TessaryNetworkConnection::setSerialDirections(const DirectionChanges &changes)
{
    m_state.setSerialDirections(changes);
}

// The address is the one typed in by the user; the DHCP, gateway and mask values are fixed here
// and say nothing about the unit's real settings.
TessaryNetworkSettings TessaryNetworkConnection::networkSettings() const
{
    TessaryNetworkSettings settings;
    settings.dhcp = false;
    settings.address = m_addressText;
    settings.gateway = QStringLiteral("0.0.0.0");
    settings.mask = QStringLiteral("0.0.0.0");
    return settings;
}

bool TessaryNetworkConnection::setNetworkSettings(TessaryNetworkSettings)
{
    // Network settings cannot be changed over this connection, and false tells the caller so.
    return false;
}

SerialProtocol TessaryNetworkConnection::serialProtocol() const
{
    // The protocol is not known on this path, and setting it below does nothing.
    return SerialProtocolUnknown;
}

void TessaryNetworkConnection::setSerialProtocol(SerialProtocol) {}

int TessaryNetworkConnection::modelId() const
{
    return m_state.modelId();
}

// Unlike the two questions below, this one does not start the check. Until the check has run it
// answers true for whatever model is connected.
bool TessaryNetworkConnection::networkUpdateSupported()
{
    if (!m_firmwareCheckDone) {
        m_networkUpdate = true;
        return true;
    }
    return m_networkUpdate;
}

// The first call runs the check; later calls return the stored result.
bool TessaryNetworkConnection::isFirmwareCurrent()
{
    if (!m_firmwareCheckDone)
        runFirmwareCheck();
    return m_firmwareCurrent;
}

FirmwareVerdict TessaryNetworkConnection::firmwareVerdict()
{
    if (!m_firmwareCheckDone)
        runFirmwareCheck();
    return m_verdict;
}

// Works on its arguments alone, so it serves both an open connection and a unit known just from
// its view. The verdict is set before the version text is examined, so a malformed version still
// returns a verdict but no offer of a network update.
TessaryNetworkConnection::FirmwareCheck TessaryNetworkConnection::checkFirmware(int modelId, int productId, int access,
                                                                                const QString &internalVersion,
                                                                                const QString &releaseVersion)
{
    FirmwareCheck result;
    // With no way to update the unit, it is reported as current, so no update is suggested.
    if (access == 0) {
        result.current = true;
        result.verdict = FirmwareVerdict::Current;
        return result;
    }
    result.verdict = FirmwareVersions::verdictFor(internalVersion, releaseVersion, uint16_t(productId));
    if (result.verdict == FirmwareVerdict::NoPackage) {
        result.current = true; // nothing this program could offer
        return result;
    }
    // The version must have at least two groups joined by "-", each with four hexadecimal fields
    // joined by ":". "1:2:3:4-5:6:7:8" passes and "1:2:3:4" has too few groups. Empty parts are
    // kept so that a gap is noticed: "1:2:3:-5:6:7:8" has four fields in its first group, but the
    // empty one is refused.
    const QStringList groups = internalVersion.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    if (groups.size() < 2 || !(access & NetworkAccess))
        return result;
    for (const QString &group : groups) {
        const QStringList fields = group.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        if (fields.size() != 4)
            return result;
        for (const QString &field : fields) {
            if (!isUnsignedHex(field))
                return result;
        }
    }
    // Only a unit that is older (or cannot say) is offered the package; one
    // that runs newer software is never taken back.
    result.networkUpdate = modelId == ModelTessary16 && result.verdict != FirmwareVerdict::UnitNewer;
    // The two results are independent. A ModelTessary16 unit with a Current verdict has both set,
    // so networkUpdate means that the path is open, not that an update is due; a newer unit has
    // neither.
    result.current = result.verdict == FirmwareVerdict::Current;
    return result;
}

TessaryNetworkConnection::FirmwareCheck TessaryNetworkConnection::checkFirmware(const VisibleTessary &view)
{
    // Before its check a connection offers both paths for either model.
    const int model = view.modelId();
    // A model that is not a Tessary gets no access, which the other overload reports as current.
    const int access = TessaryModel::isTessary(model) ? UsbAccess | NetworkAccess : 0;
    return checkFirmware(model, TessaryModel::productId(model), access, view.internalVersion(), view.releaseVersion());
}

void TessaryNetworkConnection::runFirmwareCheck()
{
    // Asked before anything is changed, while networkUpdateSupported() still gives its unchecked
    // answer.
    const int access = firmwareUpdateAccess();
    m_networkUpdate = false;
    // Without a view both versions are empty, and an empty version cannot pass the group test for
    // a network update.
    const FirmwareCheck check =
        checkFirmware(modelId(), productId(), access, m_view ? m_view->internalVersion() : QString(),
                      m_view ? m_view->releaseVersion() : QString());
    m_firmwareCurrent = check.current;
    m_verdict = check.verdict;
    m_networkUpdate = check.networkUpdate;
    // Set last, once the stored results are complete, because the getters trust them as soon as
    // this is true.
    m_firmwareCheckDone = true;
}

void TessaryNetworkConnection::presenceChanged()
{
    // Any sign of the unit withdraws an earlier report that it is unreachable, before listeners
    // hear of the change.
    if (m_state.presence() != Absent)
        clearUnreachable();
    emit connectionChangedSignal(m_state.presence() == Present);
}

void TessaryNetworkConnection::friendlyNameChanged()
{
    emit nameChangedSignal(QString::fromUtf8(m_state.friendlyName()));
}

// This and the next three callbacks pass on which entries changed, not their values; a receiver
// reads those through the getters.
void TessaryNetworkConnection::labelsChanged(PortGroup group, const ChangeSet &changed)
{
    emit labelsChangedSignal(group, changed);
}

void TessaryNetworkConnection::routesChanged(PortGroup group, const ChangeSet &changed)
{
    emit routesChangedSignal(group, changed);
}

void TessaryNetworkConnection::locksChanged(PortGroup group, const ChangeSet &changed)
{
    emit locksChangedSignal(group, changed);
}

void TessaryNetworkConnection::serialDirectionsChanged(const ChangeSet &changed)
{
    emit serialDirectionsChangedSignal(changed);
}

void TessaryNetworkConnection::layoutChanged()
{
    emit viewLayoutChangedSignal(m_state.layout());
}

void TessaryNetworkConnection::outputFormatChanged()
{
    emit outputFormatChangedSignal(m_state.outputFormat());
}

// Switching solo off announces the stored layout again: with 2x2 stored, solo on emits Layout1x1
// and solo off emits 2x2.
void TessaryNetworkConnection::soloChanged()
{
    emit viewLayoutChangedSignal(m_state.soloEnabled() ? Layout1x1 : m_state.layout());
}

// The callbacks from here on bring no value with them, so the signal carries what m_state holds at
// that moment.
void TessaryNetworkConnection::widescreenSDChanged()
{
    emit widescreenSDChangedSignal(m_state.widescreenSD());
}

void TessaryNetworkConnection::displayBorderChanged()
{
    emit displayBorderChangedSignal(m_state.displayBorder());
}

void TessaryNetworkConnection::displayLabelsChanged()
{
    emit displayLabelsChangedSignal(m_state.displayLabels());
}

void TessaryNetworkConnection::displayAudioMetersChanged()
{
    emit displayAudioMetersChangedSignal(m_state.displayAudioMeters());
}

void TessaryNetworkConnection::displaySdiTallyChanged()
{
    emit displaySdiTallyChangedSignal(m_state.displaySdiTally());
}
