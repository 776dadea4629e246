#pragma once
// What the command assembler and the change encoder tell the network link:
// acknowledgements, the end of the prelude, a version mismatch, and that
// something is waiting to be sent.

namespace Patchora {
namespace Protocol {

class IPatchoraInputHandshake {
public:
    virtual ~IPatchoraInputHandshake() = default;
    virtual void ackReceived() = 0; // an "ACK" block ended
    // A "NAK" block ended: the unit refused the block it was answering. It ends
    // the wait like an acknowledgement; a link that reports refusals overrides it.
    virtual void nakReceived() { ackReceived(); }
    virtual void incompatibleVersion(bool older) = 0;
    virtual void preludeDone() = 0;
};

class IPatchoraOutputHandshake {
public:
    virtual ~IPatchoraOutputHandshake() = default;
    virtual void dataPending() = 0;
};

} // namespace Protocol
} // namespace Patchora
