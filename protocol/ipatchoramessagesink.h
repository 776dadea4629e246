#pragma once
// Everything a router-control block can say, one operation per kind of line.
// The decoder calls a sink for what it reads; the encoder is a sink that writes
// what it is told, so receiving and sending a block are the same calls.
// Text is a pointer and a length in bytes; a length of -1 means NUL-terminated.
// Text and QByteArray arguments are views into the caller's buffer, valid only
// during the call: a sink that keeps them must copy them.

#include "patchoratypes.h"

#include <QByteArray>

namespace Patchora {
namespace Protocol {

class IPatchoraMessageSink {
public:
    virtual ~IPatchoraMessageSink() = default;
    virtual void beginBlock(int type) = 0;
    virtual void endBlock(bool empty) = 0;
    virtual void version(unsigned major, unsigned minor) = 0;
    // A "Version:" line whose numbers cannot be read (not numbers, or past 32 bits).
    virtual void unreadableVersion() {}
    virtual void devicePresent(int presence) = 0;
    virtual void modelName(const char *text, int length) = 0;
    virtual void friendlyName(const char *text, int length) = 0;
    virtual void uniqueIdText(const char *text, int length) = 0;
    virtual void portCountLine(PortGroup group, int count) = 0;
    virtual void labelLine(unsigned index, const char *text, int length) = 0;
    virtual void routeLine(unsigned index, int source) = 0;
    virtual void frameBufferRouteLine(unsigned index, const char *text, int length) = 0;
    virtual void lockLine(unsigned index, int lock) = 0;
    virtual void statusLine(unsigned index, int interfaceType) = 0;
    virtual void directionLine(unsigned index, int direction) = 0;
    virtual void engineeringLine(const char *, int) {}
    virtual void layoutLine(LayoutId) {}
    virtual void outputFormatLine(OutputFormat) {}
    virtual void soloLine(bool) {}
    virtual void widescreenLine(bool) {}
    virtual void borderLine(bool) {}
    virtual void labelsDisplayLine(bool) {}
    virtual void audioMetersLine(bool) {}
    virtual void sdiTallyLine(bool) {}
    virtual void takeModeLine(bool) {}
    virtual void mappingLine(unsigned, const QByteArray &, int) {}
    virtual void sessionLine(const QByteArray &, int, const QByteArray &) {}
};

} // namespace Protocol
} // namespace Patchora
