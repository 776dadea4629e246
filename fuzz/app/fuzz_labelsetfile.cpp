// Arbitrary bytes as a label-set file: every line is taken or listed as a
// problem with its own line number, never both, and nothing crashes.

#include "labelsetfile.h"

#include <cstdio>
#include <cstdlib>

namespace {
void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    const LabelSetContents contents = LabelSetFile::parse(text);
    const int lines = text.count('\n') + 1;
    int lastLine = 0;
    for (const LabelSetRecord &r : contents.records) {
        check(r.number >= 1, "port numbers start at 1");
        check(r.group == Patchora::Input || r.group == Patchora::Output, "only the two groups");
        check(r.line > lastLine && r.line <= lines, "records in line order, within the file");
        lastLine = r.line;
    }
    for (const LabelSetProblem &p : contents.problems) {
        check(p.line >= 1 && p.line <= lines, "problem lines within the file");
        check(!p.reason.isEmpty(), "every problem says why");
        for (const LabelSetRecord &r : contents.records)
            check(r.line != p.line, "a line is taken or refused, not both");
    }
    // What was read can always be written again.
    check(!LabelSetFile::format(contents.records).isEmpty() || contents.records.isEmpty(), "records format");
    return 0;
}
