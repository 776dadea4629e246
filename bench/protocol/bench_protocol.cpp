// Receiving and sending costs of the router-control protocol: decoding and
// applying a whole 16-input prelude, encoding a full label block, and, on the
// same prelude bytes, a bare memchr line scan as the floor that no decoder
// can beat. Prints decode+apply time / scan time at the end.

#include "changeencoder.h"
#include "commandassembler.h"
#include "functionaldescription.h"
#include "patchorastate.h"
#include "preludes.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>

using namespace Patchora;
using namespace Patchora::Protocol;
using BlockProtocol::LinkReceiveBuffer;

namespace {

const QByteArray &prelude16()
{
    static const QByteArray bytes = unitPrelude(true);
    return bytes;
}

class NullHandshake : public IPatchoraInputHandshake, public IPatchoraOutputHandshake {
public:
    void ackReceived() override {}
    void incompatibleVersion(bool) override {}
    void preludeDone() override {}
    void dataPending() override {}
};

class DiscardingSink : public BlockProtocol::TextSink {
public:
    size_t total = 0;
    int acceptText(const char *, unsigned length) override
    {
        total += length;
        return int(length);
    }
};

// Fresh state and assembler each time, fed through a 2048-byte receive buffer
// in reads of up to 1460 bytes (one TCP segment), as on a first connection.
void DecodeApplyPrelude16(benchmark::State &st)
{
    const QByteArray &bytes = prelude16();
    NullHandshake handshake;
    for (auto _ : st) {
        PatchoraState state;
        CommandAssembler assembler(&state, &handshake);
        LinkReceiveBuffer buffer;
        for (int pos = 0; pos < bytes.size();) {
            const int take = std::min({1460, buffer.spaceLeft(), int(bytes.size()) - pos});
            std::memcpy(buffer.space(), bytes.constData() + pos, size_t(take));
            pos += take;
            buffer.deliver(take, [&](char *bytes, unsigned length) { return assembler.acceptText(bytes, length); });
        }
        benchmark::DoNotOptimize(state.portCount(Output));
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * bytes.size());
}
BENCHMARK(DecodeApplyPrelude16);

// The decoder alone, its sink doing nothing: what framing and parsing cost.
void DecodeOnlyPrelude16(benchmark::State &st)
{
    struct IgnoringSink : IPatchoraMessageSink {
        void beginBlock(int) override {}
        void endBlock(bool) override {}
        void version(unsigned, unsigned) override {}
        void devicePresent(int) override {}
        void modelName(const char *, int) override {}
        void friendlyName(const char *, int) override {}
        void uniqueIdText(const char *, int) override {}
        void portCountLine(PortGroup, int) override {}
        void labelLine(unsigned, const char *, int) override {}
        void routeLine(unsigned, int) override {}
        void frameBufferRouteLine(unsigned, const char *, int) override {}
        void lockLine(unsigned, int) override {}
        void statusLine(unsigned, int) override {}
        void directionLine(unsigned, int) override {}
    } sink;
    const QByteArray &bytes = prelude16();
    Decoder decoder;
    decoder.setMessageSink(&sink);
    for (auto _ : st)
        benchmark::DoNotOptimize(decoder.acceptText(bytes.constData(), unsigned(bytes.size())));
    st.SetBytesProcessed(int64_t(st.iterations()) * bytes.size());
}
BENCHMARK(DecodeOnlyPrelude16);

// The floor: find every line of the same bytes and nothing more.
void LineScanFloor(benchmark::State &st)
{
    const QByteArray &bytes = prelude16();
    for (auto _ : st) {
        const char *p = bytes.constData();
        const char *end = p + bytes.size();
        int lines = 0;
        while (const void *lf = std::memchr(p, '\n', size_t(end - p))) {
            p = static_cast<const char *>(lf) + 1;
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * bytes.size());
}
BENCHMARK(LineScanFloor);

// All 18 output labels of a 16-input unit as one block, read from the state.
void EncodeFullLabelBlock(benchmark::State &st)
{
    PatchoraState state;
    DeviceInfo info;
    info.modelId = ModelTessary16;
    info.inputCount = 16;
    info.outputCount = 18;
    state.setPresent(info);
    LabelChanges labels;
    ChangeSet all;
    for (uint32_t i = 0; i < 18; ++i) {
        labels.push_back({i, "View label number " + QByteArray::number(i + 1)});
        all.insert(i);
    }
    state.setLabels(Output, labels);
    NullHandshake handshake;
    DiscardingSink out;
    ChangeEncoder encoder(&state, &handshake, &out);
    for (auto _ : st) {
        encoder.labelsChanged(Output, all);
        benchmark::DoNotOptimize(encoder.encodeNextBlock());
    }
    st.SetBytesProcessed(int64_t(out.total));
}
BENCHMARK(EncodeFullLabelBlock);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nsPerIteration;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // One figure per benchmark: the run itself, or the mean of repetitions.
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean")
                nsPerIteration[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto decode = reporter.nsPerIteration.find("DecodeApplyPrelude16");
    const auto scan = reporter.nsPerIteration.find("LineScanFloor");
    if (decode != reporter.nsPerIteration.end() && scan != reporter.nsPerIteration.end() && scan->second > 0)
        std::printf("prelude of %d bytes: decode+apply / memchr line scan = %.1f\n", int(prelude16().size()),
                    decode->second / scan->second);
    benchmark::Shutdown();
    return 0;
}
