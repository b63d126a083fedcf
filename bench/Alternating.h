// The project and its hand-written reference timed call by call in turn, so that a shared machine's
// load falls on both alike: each side's median wall-clock time and their ratio become counters.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace bench {

class Alternating {
public:
    template <class F>
    void project(F&& f) { project_.push_back(timed(std::forward<F>(f))); }
    template <class F>
    void reference(F&& f) { reference_.push_back(timed(std::forward<F>(f))); }
    // One call of each, the side that goes first changing at every call (firstIsProject seeds it).
    template <class P, class R>
    void inTurn(P&& p, R&& r)
    {
        if (projectFirst_) {
            project(p);
            reference(r);
        } else {
            reference(r);
            project(p);
        }
        projectFirst_ = !projectFirst_;
    }
    void firstIsProject(bool first) { projectFirst_ = first; }

    // project_ms, reference_ms (medians) and ratio = project / reference; averaged over threads.
    void report(benchmark::State& state)
    {
        const double p = median(project_), r = median(reference_);
        const auto avg = benchmark::Counter::kAvgThreads;
        state.counters["project_ms"] = benchmark::Counter(p * 1e3, avg);
        state.counters["reference_ms"] = benchmark::Counter(r * 1e3, avg);
        state.counters["ratio"] = benchmark::Counter(r > 0 ? p / r : 0, avg);
    }

private:
    template <class F>
    static double timed(F&& f)
    {
        const auto start = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    static double median(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    }
    std::vector<double> project_, reference_;
    bool projectFirst_ = true;
};

}  // namespace bench
