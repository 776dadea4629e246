/*
 * Cuts a byte stream into lines, feeds them to the protocol decoder and collects the decoder's
 * callbacks into one UnitBlock per block. feed() keeps an unfinished line for the next call and
 * hands a whole one to feedLine(), which has the decoder call back into this same object. Each
 * callback calls note(), so a body line that raises no callback leaves m_calls unchanged and
 * becomes the block's problem. endBlock() appends the finished block to the vector the current
 * feed() was given.
 */
#include "unitblock.h"

namespace Sim {

UnitBlockReader::UnitBlockReader()
{
    m_decoder.setMessageSink(this);
}

UnitBlockReader::~UnitBlockReader()
{
    m_decoder.setMessageSink(nullptr);
}

void UnitBlockReader::feed(const char *data, int length, QVector<UnitBlock> &completed)
{
    // Points at the caller's vector for the length of this call only; it is null again at the end,
    // which is why endBlock() tests it.
    m_completed = &completed;
    int start = 0;
    for (int i = 0; i < length; ++i) {
        if (data[i] != '\n')
            continue;
        if (m_skippingLongLine) {
            m_skippingLongLine = false;
        } else {
            // The line goes on with its newline, joined to what earlier calls left: "ab" and then
            // "c\nd" gives "abc\n" here and leaves "d" pending.
            m_pending.append(data + start, i + 1 - start);
            feedLine(m_pending.constData(), m_pending.size());
        }
        m_pending.clear();
        start = i + 1;
    }
    if (!m_skippingLongLine)
        m_pending.append(data + start, length - start);
    if (m_pending.size() > MaxLineBytes) {
        // Too long to be a line of this protocol: the block it belongs to is refused.
        if (m_open && m_current.problem.isEmpty())
            m_current.problem = QStringLiteral("a line longer than %1 bytes").arg(MaxLineBytes);
        m_pending.clear();
        // The rest of the line is dropped up to its newline, however many calls that takes; the
        // line after it is read as usual.
        m_skippingLongLine = true;
    }
    m_completed = nullptr;
}

void UnitBlockReader::feedLine(const char *line, int length)
{
    const bool wasOpen = m_open;
    const int before = m_calls;
    // Set before the decoder runs, because beginBlock() copies it as the block's header.
    m_line = QByteArray(line, length).trimmed();
    m_decoder.acceptText(line, unsigned(length));
    // A header, the line that ends a block and lines between blocks are not body lines, so they
    // neither count nor can be a problem.
    if (!wasOpen || !m_open)
        return;
    ++m_current.lines;
    if (m_calls == before && m_current.problem.isEmpty())
        m_current.problem = QStringLiteral("the line \"%1\" was not understood").arg(QString::fromUtf8(m_line));
}

void UnitBlockReader::beginBlock(int type)
{
    note();
    m_current = UnitBlock();
    m_current.type = type;
    m_current.header = m_line;
    m_open = true;
}

void UnitBlockReader::endBlock(bool)
{
    note();
    m_open = false;
    if (m_completed)
        m_completed->append(m_current);
    m_current = UnitBlock();
}

void UnitBlockReader::version(unsigned major, unsigned minor)
{
    note();
    m_current.hasVersion = true;
    m_current.major = major;
    m_current.minor = minor;
}

void UnitBlockReader::devicePresent(int presence)
{
    note();
    m_current.presence = presence;
}

void UnitBlockReader::modelName(const char *text, int length)
{
    note();
    m_current.modelName = QByteArray(text, length);
}

void UnitBlockReader::friendlyName(const char *text, int length)
{
    note();
    m_current.friendlyName = QByteArray(text, length);
}

void UnitBlockReader::uniqueIdText(const char *text, int length)
{
    note();
    m_current.uniqueId = QByteArray(text, length);
}

void UnitBlockReader::portCountLine(Patchora::PortGroup group, int count)
{
    note();
    m_current.counts.insert(group, count);
}

void UnitBlockReader::labelLine(unsigned index, const char *text, int length)
{
    note();
    m_current.labels.push_back({index, QByteArray(text, length)});
}

void UnitBlockReader::routeLine(unsigned index, int source)
{
    note();
    m_current.routes.push_back({index, source});
}

void UnitBlockReader::frameBufferRouteLine(unsigned, const char *, int)
{
    // The text is not kept, but note() still marks the line as understood; without it the block
    // would be given a problem.
    note();
}

void UnitBlockReader::lockLine(unsigned index, int lock)
{
    note();
    m_current.locks.push_back({index, Patchora::LockState(lock)});
}

void UnitBlockReader::statusLine(unsigned, int)
{
    note();
}

void UnitBlockReader::directionLine(unsigned, int)
{
    note();
}

void UnitBlockReader::layoutLine(Patchora::LayoutId layout)
{
    note();
    m_current.config.layout = layout;
    // The flag tells a given value from the default already in config, so that only given fields
    // are applied.
    m_current.flags |= Patchora::LayoutFlag;
}

void UnitBlockReader::outputFormatLine(Patchora::OutputFormat format)
{
    note();
    m_current.config.outputFormat = format;
    m_current.flags |= Patchora::OutputFormatFlag;
}

void UnitBlockReader::soloLine(bool on)
{
    note();
    m_current.config.soloEnabled = on;
    m_current.flags |= Patchora::SoloFlag;
}

void UnitBlockReader::widescreenLine(bool on)
{
    note();
    m_current.config.widescreenSD = on;
    m_current.flags |= Patchora::WidescreenFlag;
}

void UnitBlockReader::borderLine(bool on)
{
    note();
    m_current.config.displayBorder = on;
    m_current.flags |= Patchora::BorderFlag;
}

void UnitBlockReader::labelsDisplayLine(bool on)
{
    note();
    m_current.config.displayLabels = on;
    m_current.flags |= Patchora::LabelsFlag;
}

void UnitBlockReader::audioMetersLine(bool on)
{
    note();
    m_current.config.displayAudioMeters = on;
    m_current.flags |= Patchora::AudioMetersFlag;
}

void UnitBlockReader::sdiTallyLine(bool on)
{
    note();
    m_current.config.displaySdiTally = on;
    m_current.flags |= Patchora::SdiTallyFlag;
}

void UnitBlockReader::takeModeLine(bool on)
{
    note();
    m_current.hasTakeMode = true;
    m_current.takeMode = on;
}

} // namespace Sim
