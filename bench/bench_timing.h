#pragma once
// Timing helpers shared by the benches.
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace quillet::bench {

// The middle sample (the upper one of an even count).
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of `runs` timed calls; the first call (cold caches) is printed on its own.
template <typename F> double medianMs(F&& body, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        body();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("  first call %.3f ms\n", times.front());
    return median(times);
}

inline void report(const char* what, double ms, double aim) {
    std::printf("%-44s %8.3f ms   (aim <= %.0f ms: %s)\n", what, ms, aim,
                ms <= aim ? "met" : "MISSED");
}

} // namespace quillet::bench
