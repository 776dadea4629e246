// Feeds arbitrary bytes from a unit through the command assembler into a
// device state, the way the network link does (a 2048-byte receive buffer,
// reads of varying size), and checks the state's invariants after every
// notification and every read.

#include "commandassembler.h"
#include "patchorastate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Patchora;
using namespace Patchora::Protocol;
using BlockProtocol::LinkReceiveBuffer;

namespace {

// Aborts instead of returning, so the fuzzer stops on this very input; the sentence on stderr
// tells which rule broke.
[[noreturn]] void violated(const char *what)
{
    std::fprintf(stderr, "state invariant violated: %s\n", what);
    std::abort();
}

void check(bool ok, const char *what)
{
    if (!ok)
        violated(what);
}

// Runs inside notifications as well as after each read, so these rules must hold in the middle of
// a block too, not just once it is complete. It only reads the state, which keeps it usable from a
// listener.
void checkState(const PatchoraState &s)
{
    check(s.presence() >= Absent && s.presence() <= Present, "presence in range");
    // Walks the groups by number, so it relies on the enumerators from Input to Alarm having no
    // gaps; the word checks below likewise rely on their first and last enumerators.
    for (int g = Input; g <= Alarm; ++g) {
        const int count = s.portCount(PortGroup(g));
        check(count >= 0 && count <= CommandAssembler::MaximumPortCount, "port count bounded");
        for (int i = 0; i < count; ++i) {
            const unsigned index = unsigned(i);
            check(s.lock(PortGroup(g), index) >= Unlocked && s.lock(PortGroup(g), index) <= ForceUnlock, "lock word");
            check(s.portStatus(PortGroup(g), index) >= NoInterface && s.portStatus(PortGroup(g), index) <= Rs422,
                  "interface word");
            if (g <= SerialPort)
                check(!s.label(PortGroup(g), index).isEmpty(), "labels never empty");
        }
    }
    for (int i = 0; i < s.portCount(SerialPort); ++i) {
        const int route = s.route(SerialPort, unsigned(i));
        // A serial port's source is another serial port, so both ends come from the same count:
        // with 4 ports, routes 0 to 3 pass and -1 fails. Video routes have their own lower limit,
        // checked in routesChanged.
        check(route >= 0 && route < s.portCount(SerialPort), "serial route in range");
        check(s.serialDirection(unsigned(i)) >= Control && s.serialDirection(unsigned(i)) <= Auto, "direction word");
    }
    if (s.presence() == Absent) {
        // Alarm is not in this list, so alarm ports on an absent unit do not count as a violation.
        for (PortGroup g : {Input, Output, MonitoringOutput, SerialPort, ProcessingUnit})
            check(s.portCount(g) == 0, "absent unit has no ports");
    }
    check(s.layout() >= Layout1x1 && s.layout() <= Layout4x4, "layout word");
    check(s.outputFormat() >= Format50i && s.outputFormat() <= Format2160p2997, "format word");
    for (int which = 0; which < 2; ++which) {
        // Sanitizing a second time must change nothing, which shows that the stored address had
        // already been through it.
        for (int i = 0; i < s.sessionCount(which); ++i)
            check(sanitizedIpv4Address(s.session(which, unsigned(i)).address) == s.session(which, unsigned(i)).address,
                  "session address sanitized");
    }
}

class InvariantListener : public IPatchoraChanges {
public:
    explicit InvariantListener(const PatchoraState &s) : state(s) {}
    const PatchoraState &state;

    void inRange(PortGroup g, const ChangeSet &set)
    {
        check(!set.empty(), "no empty change sets");
        // Widened to 64 bits because the index is unsigned and the count signed: as a 32-bit int,
        // 0xFFFFFFFF would turn into -1 and pass.
        for (uint32_t i : set)
            check(int64_t(i) < state.portCount(g), "changed index within the group");
        checkState(state);
    }
    void presenceChanged() override { checkState(state); }
    void ioCountsChanged() override { checkState(state); }
    void friendlyNameChanged() override { check(!state.friendlyName().isEmpty(), "name not emptied"); }
    void labelsChanged(PortGroup g, const ChangeSet &s) override { inRange(g, s); }
    void routesChanged(PortGroup g, const ChangeSet &s) override
    {
        inRange(g, s);
        if (g == Output || g == MonitoringOutput) {
            for (uint32_t i : s) {
                const int route = state.route(g, i);
                check(route < state.portCount(Input) && route >= state.minimumSource(), "video route in range");
            }
        }
    }
    void locksChanged(PortGroup g, const ChangeSet &s) override { inRange(g, s); }
    void portStatusChanged(PortGroup g, const ChangeSet &s) override { inRange(g, s); }
    void serialDirectionsChanged(const ChangeSet &s) override { inRange(SerialPort, s); }
    void mappingsChanged(PortGroup g, const ChangeSet &s) override
    {
        inRange(g, s);
        for (uint32_t i : s)
            check(sanitizedIpv4Address(state.mapping(g, i).address) == state.mapping(g, i).address,
                  "mapping address sanitized");
    }
    void sessionsChanged(int which) override { check(which == 0 || which == 1, "session list"); }
};

class NullHandshake : public IPatchoraInputHandshake {
public:
    void ackReceived() override {}
    void incompatibleVersion(bool) override {}
    void preludeDone() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte shapes the delivery: read size, and whether the link
    // drops half-way (the decoder is reset and the held bytes dropped).
    const size_t readSize = (data[0] & 0x3F) ? (data[0] & 0x3F) * 37u : 2048u;
    // A first byte of 0x43 gives reads of 3 * 37 = 111 bytes and a drop; 0x00 gives 2048 and none.
    // The largest size, 63 * 37 = 2331, is cut to the buffer's free space below.
    const bool dropHalfWay = data[0] & 0x40;
    ++data;
    --size;

    PatchoraState state;
    InvariantListener listener(state);
    state.addListener(&listener);
    NullHandshake handshake;
    CommandAssembler assembler(&state, &handshake);

    LinkReceiveBuffer buffer;
    size_t pos = 0;
    bool dropped = false;
    while (pos < size) {
        // The drop falls between two reads, at the first position at or past the middle: with 1000
        // bytes in reads of 111, at 555.
        if (dropHalfWay && !dropped && pos >= size / 2) {
            dropped = true;
            // Decoder and buffer are cleared together, or the tail of the old stream would be
            // joined to the new one. The state is kept, so what follows meets the ports and labels
            // already there.
            assembler.reset();
            buffer.clear();
        }
        size_t take = size_t(buffer.spaceLeft());
        if (take > readSize)
            take = readSize;
        if (take > size - pos)
            take = size - pos;
        // Only a full buffer can make this zero, since bytes remain and a read is at least 37.
        // Without the check the loop would spin, as pos would no longer advance.
        check(take > 0, "receive buffer never stuck");
        std::memcpy(buffer.space(), data + pos, take);
        pos += take;
        buffer.deliver(int(take), [&](char *bytes, unsigned length) { return assembler.acceptText(bytes, length); });
        checkState(state);
    }
    // The listener is destroyed before the state, which would otherwise be left with a dangling
    // pointer.
    state.removeListener(&listener);
    return 0;
}
