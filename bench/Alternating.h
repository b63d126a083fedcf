// The project and its hand-written reference timed call by call in turn, so that a shared machine's
// load falls on both alike: each side's median wall-clock time, the median of the per-round ratios
// (the i-th project call over the i-th reference call) and the machine's load average become
// counters.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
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

    // project_ms, reference_ms (medians), ratio (the median of the rounds' project / reference)
    // and load (the one-minute load average as the run ends); averaged over threads.
    void report(benchmark::State& state)
    {
        std::vector<double> ratios;
        for (size_t i = 0; i < std::min(project_.size(), reference_.size()); ++i)
            if (reference_[i] > 0)
                ratios.push_back(project_[i] / reference_[i]);
        const auto avg = benchmark::Counter::kAvgThreads;
        state.counters["project_ms"] = benchmark::Counter(median(project_) * 1e3, avg);
        state.counters["reference_ms"] = benchmark::Counter(median(reference_) * 1e3, avg);
        state.counters["ratio"] = benchmark::Counter(median(ratios), avg);
        state.counters["load"] = benchmark::Counter(loadAverage(), avg);
    }
    static double loadAverage()
    {
        std::ifstream in("/proc/loadavg");
        double load = 0;
        in >> load;
        return load;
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
