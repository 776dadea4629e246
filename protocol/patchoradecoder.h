#pragma once
// The receiving half of the router-control protocol: groups lines into blocks
// (a header line, field lines, an empty line) and reports each accepted line
// to a message sink. Lines that do not parse are dropped one by one.

#include "decoderbase.h"
#include "ipatchoramessagesink.h"

namespace Patchora {
namespace Protocol {

class Decoder : public BlockProtocol::DecoderBase {
public:
    Decoder() = default;
    ~Decoder() override = default;

    virtual void setMessageSink(IPatchoraMessageSink *sink) { m_sink = sink; }

    // Also closes an open block without reporting its end, so a block cut off by
    // the end of its stream is never applied and cannot swallow the next stream.
    void reset() override;

    int currentBlockType() const { return m_blockType; }
    PortGroup currentPortGroup() const { return m_portGroup; }

protected:
    void handleLine() override;
    void handleOverlongLine() override;

private:
    void beginHeader(int type, PortGroup group);
    void parseFieldLine();
    void parseOtherLine(); // in blocks without port lines
    void parseDeviceLine();
    void parseConfigurationLine();
    bool consumeIndex(unsigned &index);
    // A field key among fieldKeys[first..last]; matchedIndex() is its index in the whole table.
    bool consumeFieldKey(int first, int last);

    IPatchoraMessageSink *m_sink = nullptr;
    int m_blockType = NoBlock;
    PortLines m_portLines = NoPortLines; // of the open block, found once at its header
    PortGroup m_portGroup = NoGroup;
    bool m_sawFieldLine = false; // the open block has a line after its header
};

} // namespace Protocol
} // namespace Patchora
