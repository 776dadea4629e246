/*
 * Holds what one emulated unit knows, changes it by the blocks clients send and writes it out
 * again as protocol text. apply() sorts a block and passes it to the handler for its type; the
 * handlers check the whole block before they change anything, and list what changed in the answer.
 * reportText() turns such a list into text for one client, since a lock looks different to its
 * owner and to others. blockText() and preludeText() give the state in full, and stateFileText()
 * uses the same format, so loadStateText() can read it back with UnitBlockReader and apply().
 */
#include "unitstate.h"

#include "functionaldescription.h"
#include "patchoraencoder.h"

namespace Sim {

using namespace Patchora;
using namespace Patchora::Protocol;

namespace {

// What a unit keeps, known here on its own (not taken from the program's
// tables, so that a fault there cannot make the two agree).
constexpr int UnitNameBytes = 63;
constexpr int UnitLabelBytes = 39;

bool modelHasFormat(int32_t modelId, OutputFormat format)
{
    // The range tests depend on the order of the OutputFormat enumerators: everything between the
    // two ends must belong to the model.
    if (modelId == ModelTessary4)
        return format >= Format1080i50 && format <= Format2160p2997;
    return format >= Format50i && format <= Format60p;
}

bool modelHasLayout(int32_t modelId, LayoutId layout)
{
    if (modelId == ModelTessary4)
        return layout == Layout1x1 || layout == Layout2x2;
    return layout >= Layout1x1 && layout <= Layout4x4;
}

// Collects what the program's encoder writes.
class BlockWriter : public BlockProtocol::TextSink {
public:
    BlockWriter()
    {
        // The encoder is given this object's own buffer and address, so a writer has to stay where
        // it was built and not be copied.
        encoder.setBuffer(buffer, sizeof buffer);
        encoder.setOutput(this);
    }
    int acceptText(const char *data, unsigned length) override
    {
        text.append(data, int(length));
        return int(length);
    }

    Encoder encoder;
    char buffer[2048];
    QByteArray text;
};

void writeLabels(Encoder &e, int type, const QVector<QByteArray> &labels, const ChangeSet *only)
{
    e.beginBlock(type);
    // A null set means all labels; otherwise the rest are skipped, and the written ones keep their
    // own index.
    for (int i = 0; i < labels.size(); ++i)
        if (!only || only->count(uint32_t(i)))
            e.labelLine(unsigned(i), labels.at(i).constData(), labels.at(i).size());
    e.endBlock(false);
}

QVector<QByteArray> defaultLabels(const char *prefix, int count)
{
    // Numbered from 1 for people, while the protocol counts from 0: index 0 is "Input 1".
    QVector<QByteArray> out;
    for (int i = 0; i < count; ++i)
        out << QByteArray(prefix) + ' ' + QByteArray::number(i + 1);
    return out;
}

UnitAnswer refused(const QString &reason)
{
    UnitAnswer a;
    a.accepted = false;
    a.reason = reason;
    return a;
}

UnitAnswer accepted()
{
    UnitAnswer a;
    a.accepted = true;
    return a;
}

} // namespace

UnitState::UnitState(const UnitOptions &options)
    : m_modelId(options.modelId())
    , m_name(options.name)
    , m_uniqueId(options.uniqueId)
    , m_config(options.config)
{
    // There are two more outputs than inputs: a 16-input unit has views 0 to 15, solo at 16 and
    // audio at 17. Output labels, routes and lock owners are all indexed by output and must keep
    // this same length.
    const int inputs = options.inputs;
    m_inputLabels = defaultLabels("Input", inputs);
    m_outputLabels = defaultLabels("View", inputs);
    m_outputLabels << QByteArrayLiteral("Solo") << QByteArrayLiteral("Audio");
    for (int i = 0; i < options.inputLabels.size() && i < inputs; ++i)
        if (!options.inputLabels.at(i).isEmpty())
            m_inputLabels[i] = options.inputLabels.at(i);
    for (int i = 0; i < options.outputLabels.size() && i < m_outputLabels.size(); ++i)
        if (!options.outputLabels.at(i).isEmpty())
            m_outputLabels[i] = options.outputLabels.at(i);
    // View k shows input k; solo and audio follow input 1.
    for (int i = 0; i < inputs; ++i)
        m_routes << i;
    m_routes << 0 << 0;
    // Owner 0 means unlocked, so no client may have the id 0.
    m_lockOwners.fill(0, m_outputLabels.size());
}

QByteArray UnitState::label(PortGroup group, int index) const
{
    if (group == Input)
        return m_inputLabels.value(index);
    if (group == Output)
        return m_outputLabels.value(index);
    return QByteArray();
}

bool UnitState::lockedByOther(int output, int clientId) const
{
    const int owner = m_lockOwners.value(output, 0);
    return owner != 0 && owner != clientId;
}

UnitAnswer UnitState::apply(const UnitBlock &block, int clientId)
{
    // These are answers themselves; answering them could have two sides acknowledging each other
    // without end.
    if (block.type == AckBlock || block.type == NakBlock) {
        UnitAnswer a;
        a.answer = false;
        return a;
    }
    // Tested before the line count below: a block whose only line was skipped as over-long has no
    // counted lines, and would pass as a query instead of being refused.
    if (!block.problem.isEmpty())
        return refused(block.problem);
    if (block.type == PingBlock)
        return accepted();
    const bool stateBlock = block.type == DeviceBlock || block.type == InputLabelsBlock
                            || block.type == OutputLabelsBlock || block.type == VideoOutputRoutingBlock
                            || block.type == VideoOutputLocksBlock || block.type == ConfigurationBlock;
    if (!stateBlock)
        return refused(block.type == UnknownBlock ? QStringLiteral("unknown block")
                                                  : QStringLiteral("not a block this unit takes"));
    // A header with nothing under it asks for the current values; queryType names the block that
    // was asked for.
    if (block.lines == 0) {
        UnitAnswer a = accepted();
        a.queryType = block.type;
        return a;
    }
    switch (block.type) {
    case DeviceBlock:
        return applyDevice(block);
    case InputLabelsBlock:
        return applyLabels(Input, block, clientId);
    case OutputLabelsBlock:
        return applyLabels(Output, block, clientId);
    case VideoOutputRoutingBlock:
        return applyRoutes(block, clientId);
    case VideoOutputLocksBlock:
        return applyLocks(block, clientId);
    default:
        // Only ConfigurationBlock is left here, as stateBlock has let six types through. A type
        // added there needs its own case, or it would land in applyConfiguration().
        return applyConfiguration(block);
    }
}

UnitAnswer UnitState::applyDevice(const UnitBlock &block)
{
    if (block.presence >= 0 || !block.modelName.isEmpty() || !block.uniqueId.isEmpty() || block.hasVersion)
        return refused(QStringLiteral("only the friendly name of a unit can be changed"));
    for (auto it = block.counts.cbegin(); it != block.counts.cend(); ++it) {
        // Repeating the true counts is allowed; any group other than Input and Output must be
        // given as 0, as blockText() reports it.
        const int actual = it.key() == Input ? inputCount() : it.key() == Output ? outputCount() : 0;
        if (it.value() != actual)
            return refused(QStringLiteral("the port counts of this model are fixed"));
    }
    if (block.friendlyName.size() > UnitNameBytes)
        return refused(QStringLiteral("a name of %1 bytes is longer than the %2 the unit keeps")
                           .arg(block.friendlyName.size())
                           .arg(UnitNameBytes));
    UnitAnswer a = accepted();
    // A missing name and one equal to the present name are both accepted without a change, so
    // nothing is listed for them.
    if (!block.friendlyName.isEmpty() && block.friendlyName != m_name) {
        m_name = block.friendlyName;
        a.changes.name = true;
    }
    return a;
}

UnitAnswer UnitState::applyLabels(PortGroup group, const UnitBlock &block, int clientId)
{
    QVector<QByteArray> &labels = group == Input ? m_inputLabels : m_outputLabels;
    if (!block.routes.empty() || !block.locks.empty())
        return refused(QStringLiteral("lines of another kind in a label block"));
    // First pass, checks only. Since nothing is written until every line has passed, a bad last
    // line leaves the earlier ones without effect as well.
    for (const LabelChange &c : block.labels) {
        if (c.index >= uint32_t(labels.size()))
            return refused(QStringLiteral("index %1 out of range").arg(c.index));
        if (group == Output && lockedByOther(int(c.index), clientId))
            return refused(QStringLiteral("view %1 is locked by another client").arg(c.index));
        if (c.label.size() > UnitLabelBytes)
            return refused(QStringLiteral("a label of %1 bytes is longer than the %2 the unit keeps")
                               .arg(c.label.size())
                               .arg(UnitLabelBytes));
    }
    UnitAnswer a = accepted();
    ChangeSet &changed = group == Input ? a.changes.inputLabels : a.changes.outputLabels;
    // Lines are applied in order, so the last one for an index wins; a label equal to the kept one
    // is not listed as changed.
    for (const LabelChange &c : block.labels)
        if (labels[int(c.index)] != c.label) {
            labels[int(c.index)] = c.label;
            changed.insert(c.index);
        }
    return a;
}

UnitAnswer UnitState::applyRoutes(const UnitBlock &block, int clientId)
{
    if (!block.labels.empty() || !block.locks.empty())
        return refused(QStringLiteral("lines of another kind in a routing block"));
    for (const RouteChange &c : block.routes) {
        if (c.index >= uint32_t(outputCount()))
            return refused(QStringLiteral("index %1 out of range").arg(c.index));
        if (c.source < 0 || c.source >= inputCount())
            return refused(QStringLiteral("source %1 out of range").arg(c.source));
        if (lockedByOther(int(c.index), clientId))
            return refused(QStringLiteral("view %1 is locked by another client").arg(c.index));
    }
    UnitAnswer a = accepted();
    for (const RouteChange &c : block.routes)
        if (m_routes[int(c.index)] != c.source) {
            m_routes[int(c.index)] = c.source;
            a.changes.routes.insert(c.index);
        }
    return a;
}

UnitAnswer UnitState::applyLocks(const UnitBlock &block, int clientId)
{
    if (!block.labels.empty() || !block.routes.empty())
        return refused(QStringLiteral("lines of another kind in a lock block"));
    // Checked against the owners as they were before the block. If client 5 holds view 3, client 7
    // can clear it with "F", but a block of client 7 with both an "F" and an Owned line for view 3
    // is refused, because the second line still sees client 5.
    for (const LockChange &c : block.locks) {
        if (c.index >= uint32_t(outputCount()))
            return refused(QStringLiteral("index %1 out of range").arg(c.index));
        // Locked only exists in reports, where it tells a client that somebody else holds the
        // view.
        if (c.lock == Locked)
            return refused(QStringLiteral("\"L\" is not a lock request"));
        if ((c.lock == Owned || c.lock == Unlocked) && lockedByOther(int(c.index), clientId))
            return refused(QStringLiteral("view %1 is locked by another client").arg(c.index));
    }
    UnitAnswer a = accepted();
    for (const LockChange &c : block.locks) {
        const int owner = c.lock == Owned ? clientId : 0; // "U" and "F" both clear
        if (m_lockOwners[int(c.index)] != owner) {
            m_lockOwners[int(c.index)] = owner;
            a.changes.locks.insert(c.index);
        }
    }
    return a;
}

UnitAnswer UnitState::applyConfiguration(const UnitBlock &block)
{
    // Take mode has no flag bit, so it is asked for on its own.
    if (block.flags == 0 && !block.hasTakeMode)
        return refused(QStringLiteral("no configuration value in the block"));
    const Configuration before = m_config;
    const Configuration &in = block.config;
    const ConfigurationFlags f = block.flags;
    // Both checks stand before the first assignment, so a bad format or layout cannot leave half
    // of the block applied.
    if ((f & OutputFormatFlag) && !modelHasFormat(m_modelId, in.outputFormat))
        return refused(QStringLiteral("output format %1 is not one of this model's").arg(int(in.outputFormat)));
    if ((f & LayoutFlag) && !modelHasLayout(m_modelId, in.layout))
        return refused(QStringLiteral("layout %1 is not one of this model's").arg(int(in.layout)));
    if (f & LayoutFlag)
        m_config.layout = in.layout;
    if (f & OutputFormatFlag)
        m_config.outputFormat = in.outputFormat;
    if (f & SoloFlag)
        m_config.soloEnabled = in.soloEnabled;
    if (f & WidescreenFlag)
        m_config.widescreenSD = in.widescreenSD;
    if (f & BorderFlag)
        m_config.displayBorder = in.displayBorder;
    if (f & LabelsFlag)
        m_config.displayLabels = in.displayLabels;
    if (f & AudioMetersFlag)
        m_config.displayAudioMeters = in.displayAudioMeters;
    if (f & SdiTallyFlag)
        m_config.displaySdiTally = in.displaySdiTally;
    const bool takeBefore = m_takeMode;
    if (block.hasTakeMode)
        m_takeMode = block.takeMode;
    UnitAnswer a = accepted();
    // Compares values, not flags: setting solo to what it already is counts as no change. Take
    // mode is compared on its own because it is not part of Configuration.
    a.changes.configuration = m_takeMode != takeBefore || before != m_config;
    return a;
}

UnitChanges UnitState::releaseLocks(int clientId)
{
    // clientId must not be 0 here: unlocked views have owner 0, so all of them would be listed as
    // changed.
    UnitChanges changes;
    for (int i = 0; i < m_lockOwners.size(); ++i)
        if (m_lockOwners.at(i) == clientId) {
            m_lockOwners[i] = 0;
            changes.locks.insert(uint32_t(i));
        }
    return changes;
}

QByteArray UnitState::blockText(int type, int clientId) const
{
    // Gives the whole block of one type, as opposed to the partial ones of reportText(). Types
    // without a case here give an empty text.
    BlockWriter w;
    Encoder &e = w.encoder;
    switch (type) {
    case DeviceBlock: {
        const QByteArray model = modelNameForId(m_modelId);
        e.beginBlock(DeviceBlock);
        e.devicePresent(Present);
        e.modelName(model.constData(), model.size());
        e.friendlyName(m_name.constData(), m_name.size());
        e.uniqueIdText(m_uniqueId.constData(), m_uniqueId.size());
        e.portCountLine(Input, inputCount());
        e.portCountLine(ProcessingUnit, 0);
        e.portCountLine(Output, outputCount());
        e.portCountLine(MonitoringOutput, 0);
        e.portCountLine(SerialPort, 0);
        e.endBlock(false);
        break;
    }
    case InputLabelsBlock:
        writeLabels(e, InputLabelsBlock, m_inputLabels, nullptr);
        break;
    case OutputLabelsBlock:
        writeLabels(e, OutputLabelsBlock, m_outputLabels, nullptr);
        break;
    case VideoOutputRoutingBlock:
    case VideoOutputLocksBlock: {
        // Marks all outputs as changed, so that reportText() writes a full block and the wording
        // of routes and locks stays in one place.
        UnitChanges all;
        for (int i = 0; i < outputCount(); ++i)
            (type == VideoOutputRoutingBlock ? all.routes : all.locks).insert(uint32_t(i));
        return reportText(all, clientId);
    }
    case ConfigurationBlock: {
        UnitChanges c;
        c.configuration = true;
        return reportText(c, clientId);
    }
    default:
        break;
    }
    return w.text;
}

QByteArray UnitState::reportText(const UnitChanges &changes, int clientId) const
{
    BlockWriter w;
    Encoder &e = w.encoder;
    // Blocks come out in a fixed order and only for what changed; with no changes the text is
    // empty.
    if (changes.name) {
        e.beginBlock(DeviceBlock);
        e.friendlyName(m_name.constData(), m_name.size());
        e.endBlock(false);
    }
    if (!changes.inputLabels.empty())
        writeLabels(e, InputLabelsBlock, m_inputLabels, &changes.inputLabels);
    if (!changes.outputLabels.empty())
        writeLabels(e, OutputLabelsBlock, m_outputLabels, &changes.outputLabels);
    if (!changes.routes.empty()) {
        e.beginBlock(VideoOutputRoutingBlock);
        for (uint32_t i : changes.routes)
            e.routeLine(i, m_routes.at(int(i)));
        e.endBlock(false);
    }
    if (!changes.locks.empty()) {
        e.beginBlock(VideoOutputLocksBlock);
        for (uint32_t i : changes.locks) {
            const int owner = m_lockOwners.at(int(i));
            // With client 5 as owner, client 5 reads Owned and client 7 reads Locked, so a text
            // with locks must be built for each receiver.
            e.lockLine(i, owner == 0 ? Unlocked : owner == clientId ? Owned : Locked);
        }
        e.endBlock(false);
    }
    // One flag stands for the whole configuration, so all its values are written even if just one
    // changed.
    if (changes.configuration) {
        e.beginBlock(ConfigurationBlock);
        e.layoutLine(m_config.layout);
        e.outputFormatLine(m_config.outputFormat);
        e.soloLine(m_config.soloEnabled);
        e.widescreenLine(m_config.widescreenSD);
        e.borderLine(m_config.displayBorder);
        e.labelsDisplayLine(m_config.displayLabels);
        e.audioMetersLine(m_config.displayAudioMeters);
        e.sdiTallyLine(m_config.displaySdiTally);
        e.takeModeLine(m_takeMode);
        e.endBlock(false);
    }
    return w.text;
}

QByteArray UnitState::preludeText(int clientId, int protocolMajor, int longLineBytes) const
{
    // The preamble goes first and the end block last, so that a client learns the version before
    // anything else and can tell when the state is complete.
    BlockWriter w;
    w.encoder.beginBlock(PreambleBlock);
    w.encoder.version(unsigned(protocolMajor), 7);
    w.encoder.endBlock(false);
    QByteArray text = w.text;
    text += blockText(DeviceBlock, clientId);
    QByteArray inputLabels = blockText(InputLabelsBlock, clientId);
    if (longLineBytes > 0) {
        // An over-long first label line; the real label of input 1 follows it.
        const int headerEnd = inputLabels.indexOf('\n') + 1;
        // Goes in right behind the header line: with longLineBytes 5 the block starts with its
        // header, then "0 xxxxx", then the real line for index 0.
        inputLabels.insert(headerEnd, "0 " + QByteArray(longLineBytes, 'x') + '\n');
    }
    text += inputLabels;
    text += blockText(OutputLabelsBlock, clientId);
    text += blockText(VideoOutputRoutingBlock, clientId);
    text += blockText(VideoOutputLocksBlock, clientId);
    text += blockText(ConfigurationBlock, clientId);
    BlockWriter end;
    end.encoder.beginBlock(EndPreludeBlock);
    end.encoder.endBlock(true);
    return text + end.text;
}

QByteArray UnitState::stateFileText() const
{
    BlockWriter w;
    const QByteArray model = modelNameForId(m_modelId);
    w.encoder.beginBlock(DeviceBlock);
    w.encoder.modelName(model.constData(), model.size());
    w.encoder.friendlyName(m_name.constData(), m_name.size());
    w.encoder.uniqueIdText(m_uniqueId.constData(), m_uniqueId.size());
    w.encoder.endBlock(false);
    // Locks are left out because their owners are client ids, which mean nothing in a later run;
    // client 0 is passed as no remaining block depends on the client. The configuration is last,
    // so a file cut off before it is refused by loadStateText().
    return w.text + blockText(InputLabelsBlock, 0) + blockText(OutputLabelsBlock, 0)
           + blockText(VideoOutputRoutingBlock, 0) + blockText(ConfigurationBlock, 0);
}

bool UnitState::loadStateText(const QByteArray &text, QString *error)
{
    UnitBlockReader reader;
    QVector<UnitBlock> blocks;
    reader.feed(text.constData(), text.size(), blocks);
    // Looked for first, so that a file of the other model gets this reason and not one about an
    // index or a layout.
    for (const UnitBlock &b : blocks)
        if (b.type == DeviceBlock && !b.modelName.isEmpty() && modelIdForName(b.modelName) != m_modelId) {
            *error = QStringLiteral("it holds the state of a \"%1\"").arg(QString::fromUtf8(b.modelName));
            return false;
        }
    // Only a whole state file as this emulator writes it is taken: one that
    // cannot be read as one is refused, never overwritten.
    bool hasDevice = false;
    bool hasConfiguration = false;
    for (const UnitBlock &b : blocks) {
        hasDevice = hasDevice || (b.type == DeviceBlock && !b.modelName.isEmpty());
        hasConfiguration = hasConfiguration || b.type == ConfigurationBlock;
    }
    if (!hasDevice || !hasConfiguration) {
        *error = QStringLiteral("it is not a whole state file of this emulator (no %1 block)")
                     .arg(hasDevice ? QStringLiteral("configuration") : QStringLiteral("device"));
        return false;
    }
    // All or nothing: a file that does not fit leaves the unit as the command line made it.
    UnitState loaded = *this;
    for (const UnitBlock &b : blocks) {
        // Not passed through apply(), which refuses any device block with a model name or unique
        // id.
        if (b.type == DeviceBlock) {
            if (!b.friendlyName.isEmpty())
                loaded.m_name = b.friendlyName;
            if (!b.uniqueId.isEmpty())
                loaded.m_uniqueId = b.uniqueId;
            continue;
        }
        if (b.type == VideoOutputLocksBlock)
            continue;
        // Client 0 owns nothing, so a view locked at this moment would have its label or route
        // refused; load before a client takes a lock.
        const UnitAnswer a = loaded.apply(b, 0);
        if (!a.accepted) {
            *error = QStringLiteral("its block \"%1\" was refused: %2").arg(QString::fromUtf8(b.header), a.reason);
            return false;
        }
    }
    *this = loaded;
    return true;
}

} // namespace Sim
