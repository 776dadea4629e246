#pragma once
// A figure measured against its floor in one run: the two are run in turn,
// the order swapped every round so that neither always runs on a warm or a
// cold machine, after one untimed run of each. Each side reports its own
// time in milliseconds (negative for a failed run), so that a side may
// leave its set-up out of the timing. Printed as min/median/max of both
// sides and the ratio of the medians.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

struct PairedTimes {
    std::vector<double> subject;
    std::vector<double> floor;
    bool ok = true;

    static double median(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double subjectMedian() const { return median(subject); }
    double floorMedian() const { return median(floor); }
};

inline PairedTimes runPaired(int rounds, const std::function<double()> &subject, const std::function<double()> &floor)
{
    PairedTimes times;
    if (subject() < 0 || floor() < 0) {
        times.ok = false;
        return times;
    }
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            const bool subjectNow = (side == 0) == (round % 2 == 0);
            const double ms = subjectNow ? subject() : floor();
            if (ms < 0) {
                times.ok = false;
                return times;
            }
            (subjectNow ? times.subject : times.floor).push_back(ms);
        }
    }
    return times;
}

// One figure: both sides and the ratio. With `throughput`, the ratio is
// floor time over subject time (higher is better), else subject time over
// floor time (lower is better).
inline void printPaired(const char *figure, const char *floorName, const PairedTimes &t, bool throughput,
                        const char *goal)
{
    if (!t.ok) {
        std::printf("%s: FAILED (a run did not complete)\n", figure);
        return;
    }
    const auto side = [](const std::vector<double> &v) {
        const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        std::printf("%8.1f %8.1f %8.1f ms", *lo, PairedTimes::median(v), *hi);
    };
    const double ratio = throughput ? t.floorMedian() / t.subjectMedian() : t.subjectMedian() / t.floorMedian();
    std::printf("%s (%zu rounds)\n", figure, t.subject.size());
    std::printf("    this program   min/median/max ");
    side(t.subject);
    std::printf("\n    floor          min/median/max ");
    side(t.floor);
    std::printf("   (%s)\n", floorName);
    std::printf("    ratio %.2f %s (goal %s)\n", ratio, throughput ? "of throughputs" : "of times", goal);
    std::fflush(stdout);
}
