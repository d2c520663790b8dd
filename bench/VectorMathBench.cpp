// The vectorised elementwise functions against the C library's, per sample.
#include "dsp/VectorMath.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace
{
// Each call works on 1024 samples, so items per second reads as samples per second.
constexpr int count = 1024;

// Values are evenly spaced from low up to but not including high: for -3 to 3 the step is 6/1024
// and the last value is 3 - 6/1024.
std::vector<float> inputs (float low, float high)
{
    std::vector<float> x (count);
    for (int i = 0; i < count; ++i)
        x[(size_t) i] = low + (high - low) * (float) i / count;
    return x;
}

template <typename Apply>
void run (benchmark::State& state, float low, float high, Apply apply)
{
    const auto source = inputs (low, high);
    auto x = source;
    for (auto _ : state)
    {
        // Restoring the inputs every iteration keeps each call on the same range; without it tanh
        // would run on its own outputs and shrink them. Both contenders pay for this copy.
        x = source;
        apply (x.data());
        benchmark::DoNotOptimize (x.data());
    }
    state.SetItemsProcessed (state.iterations() * count);
}

void libmTanh (benchmark::State& s) { run (s, -3.0f, 3.0f, [] (float* x) { for (int i = 0; i < count; ++i) x[i] = std::tanh (x[i]); }); }
void vectorTanh (benchmark::State& s) { run (s, -3.0f, 3.0f, [] (float* x) { sv::vectorKernels().tanh (x, count); }); }
// The range starts at 1e-6, so every log10 input is positive.
void libmLog10 (benchmark::State& s) { run (s, 1e-6f, 2.0f, [] (float* x) { for (int i = 0; i < count; ++i) x[i] = std::log10 (x[i]); }); }
void vectorLog10 (benchmark::State& s) { run (s, 1e-6f, 2.0f, [] (float* x) { sv::vectorKernels().log10 (x, count); }); }
// From -3 to 0, pow gives outputs between 0.001 and 1.
void libmExp10 (benchmark::State& s) { run (s, -3.0f, 0.0f, [] (float* x) { for (int i = 0; i < count; ++i) x[i] = std::pow (10.0f, x[i]); }); }
void vectorExp10 (benchmark::State& s) { run (s, -3.0f, 0.0f, [] (float* x) { sv::vectorKernels().exp10 (x, count); }); }

BENCHMARK (libmTanh);
BENCHMARK (vectorTanh);
BENCHMARK (libmLog10);
BENCHMARK (vectorLog10);
BENCHMARK (libmExp10);
BENCHMARK (vectorExp10);
} // namespace
