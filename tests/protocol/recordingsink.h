/*
 * Holds two recording ends for protocol tests. One takes the decoded calls of a message sink and
 * appends a readable line for each to a single list, which keeps blocks and their lines in the
 * order of arrival. The other stands where an encoder's output would be and stores the raw bytes,
 * both joined together and split by write, so a test can check the content and also how many
 * writes it took.
 */
#pragma once
// A message sink that writes every call it receives as one line of text, so
// tests can compare whole call sequences of the decoder and feed the encoder.

#include "ipatchoramessagesink.h"
#include "textsink.h"

#include <QStringList>
#include <cstring>

class RecordingSink : public Patchora::Protocol::IPatchoraMessageSink {
public:
    QStringList calls;

    // A negative length means that the text ends at its NUL byte; otherwise exactly `length` bytes
    // are read and no terminator is needed.
    static QString text(const char *data, int length)
    {
        // Checked before strlen, which must not get a null pointer; the marker also keeps a null
        // text apart from an empty one.
        if (!data)
            return QStringLiteral("<null>");
        return QString::fromUtf8(data, length < 0 ? int(strlen(data)) : length);
    }

    void beginBlock(int type) override { calls << QString("begin %1").arg(type); }
    void endBlock(bool empty) override { calls << (empty ? "end empty" : "end"); }
    void version(unsigned major, unsigned minor) override { calls << QString("version %1.%2").arg(major).arg(minor); }
    void devicePresent(int p) override { calls << QString("present %1").arg(p); }
    void modelName(const char *t, int n) override { calls << "model " + text(t, n); }
    void friendlyName(const char *t, int n) override { calls << "name " + text(t, n); }
    void uniqueIdText(const char *t, int n) override { calls << "uid " + text(t, n); }
    void portCountLine(Patchora::PortGroup g, int n) override { calls << QString("count %1 %2").arg(g).arg(n); }
    // The text is appended after the number is filled in, so a label that contains "%1" is
    // recorded unchanged.
    void labelLine(unsigned i, const char *t, int n) override { calls << QString("label %1 ").arg(i) + text(t, n); }
    void routeLine(unsigned i, int s) override { calls << QString("route %1 %2").arg(i).arg(s); }
    void frameBufferRouteLine(unsigned i, const char *t, int n) override
    {
        calls << QString("fb %1 ").arg(i) + text(t, n);
    }
    void lockLine(unsigned i, int l) override { calls << QString("lock %1 %2").arg(i).arg(l); }
    void statusLine(unsigned i, int t) override { calls << QString("status %1 %2").arg(i).arg(t); }
    void directionLine(unsigned i, int d) override { calls << QString("direction %1 %2").arg(i).arg(d); }
    void engineeringLine(const char *t, int n) override { calls << "engineering " + text(t, n); }
    void layoutLine(Patchora::LayoutId l) override { calls << QString("layout %1").arg(l); }
    void outputFormatLine(Patchora::OutputFormat f) override { calls << QString("format %1").arg(f); }
    // A bool is printed as a number, so expected lines read "solo 1" or "solo 0".
    void soloLine(bool on) override { calls << QString("solo %1").arg(on); }
    void widescreenLine(bool on) override { calls << QString("widescreen %1").arg(on); }
    void borderLine(bool on) override { calls << QString("border %1").arg(on); }
    void labelsDisplayLine(bool on) override { calls << QString("displayLabels %1").arg(on); }
    void audioMetersLine(bool on) override { calls << QString("audioMeters %1").arg(on); }
    void sdiTallyLine(bool on) override { calls << QString("tally %1").arg(on); }
    void takeModeLine(bool on) override { calls << QString("takeMode %1").arg(on); }
    void mappingLine(unsigned i, const QByteArray &a, int v) override
    {
        calls << QString("mapping %1 %2 %3").arg(i).arg(QString::fromUtf8(a)).arg(v);
    }
    void sessionLine(const QByteArray &a, int n, const QByteArray &d) override
    {
        calls << QString("session %1 %2 %3").arg(QString::fromUtf8(a)).arg(n).arg(QString::fromUtf8(d));
    }
};

// An output that keeps every write, and the writes one by one.
class CollectingTextSink : public BlockProtocol::TextSink {
public:
    QByteArray bytes;
    // Clearing `bytes` between blocks leaves this list alone, so its size counts the writes since
    // the sink was created.
    QList<QByteArray> writes;
    int acceptText(const char *data, unsigned length) override
    {
        // Makes a copy, so the entry stays valid when the caller reuses its buffer.
        writes << QByteArray(data, int(length));
        bytes += writes.last();
        // Reports the whole text as accepted; a partial write is never simulated here.
        return int(length);
    }
};
