// Compiled once per instruction set (see CMakeLists.txt): VECTOR_ISA names the namespace
// and the target's vector width sets the lanes. Only plain IEEE operations are used, never
// fused multiply-adds, so every set gives the same results to the bit.
#include "VectorMath.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

// The helpers below pass wide double vectors between inline functions of this file only,
// so the ABI note GCC gives for them on targets without AVX does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

#ifndef VECTOR_ISA
 #define VECTOR_ISA generic
#endif

namespace sv::VECTOR_ISA
{
namespace
{
// One register of floats: four with SSE (wider generic vectors get their comparisons
// split into scalar code there), eight with AVX2, sixteen with AVX-512. apply runs two at
// once so their chains overlap.
#if defined (__AVX512F__)
constexpr int lanes = 16;
#elif defined (__AVX2__)
constexpr int lanes = 8;
#else
constexpr int lanes = 4;
#endif
using Floats = float __attribute__ ((vector_size (4 * lanes)));
using Ints = std::int32_t __attribute__ ((vector_size (4 * lanes)));

using Doubles = double __attribute__ ((vector_size (8 * lanes)));
using Longs = std::int64_t __attribute__ ((vector_size (8 * lanes)));
constexpr double ln2 = 0.6931471805599453094, ln10 = 2.3025850929940456840;

/** The lanes turned by `by` places: lane k holds lane k + by (mod lanes). */
template <int by, std::size_t... k>
inline Ints rotate (Ints v, std::index_sequence<k...>) noexcept
{
    return __builtin_shufflevector (v, v, (((int) k + by) % lanes)...);
}

/** Whether every lane of a comparison's result is true: the lanes folded onto each
    other in halves, a few register operations instead of one per lane. */
inline bool allLanes (Ints mask) noexcept
{
    constexpr auto order = std::make_index_sequence<lanes>();
    if constexpr (lanes >= 16)
        mask &= rotate<8> (mask, order);
    if constexpr (lanes >= 8)
        mask &= rotate<4> (mask, order);
    mask &= rotate<2> (mask, order);
    mask &= rotate<1> (mask, order);
    return mask[0] != 0;
}

inline void store (float* x, Floats v) noexcept
{
    std::memcpy (x, &v, sizeof (v));
}

inline Floats load (const float* x) noexcept
{
    Floats v;
    std::memcpy (&v, x, sizeof (v)); // one unaligned move
    return v;
}

/** The first used samples, the other lanes 1 (harmless for every function here). */
inline Floats loadPart (const float* x, int used) noexcept
{
    Floats v = 1.0f - Floats {};
    std::memcpy (&v, x, sizeof (float) * (size_t) used);
    return v;
}

/** log10 of positive normal floats: x = m · 2^e with m in [√½, √2), and
    ln m = 2 atanh s, s = (m − 1) / (m + 1), |s| ≤ 0.172, from its series up to s¹¹
    (the first term left out is below 4e-11 of the result). */
inline Floats log10Of (Floats x) noexcept
{
    const Ints bits = (Ints) x;
    Ints e = ((bits >> 23) & 0xff) - 127;
    Floats m = (Floats) ((bits & 0x7fffff) | 0x3f800000);
    const Ints high = m > 1.41421356f;
    m = high ? m * 0.5f : m;
    e = e - high; // high is −1 where true

    const Doubles md = __builtin_convertvector (m, Doubles);
    const Doubles s = (md - 1.0) / (md + 1.0);
    const Doubles s2 = s * s;
    Doubles series = s2 * (1.0 / 11.0) + 1.0 / 9.0;
    series = series * s2 + 1.0 / 7.0;
    series = series * s2 + 1.0 / 5.0;
    series = series * s2 + 1.0 / 3.0;
    series = series * s2 + 1.0;
    const Doubles lnX = __builtin_convertvector (e, Doubles) * ln2 + 2.0 * s * series;
    return __builtin_convertvector (lnX * (1.0 / ln10), Floats);
}

/** 1/n! for n from 0 to degree, each divided in the lanes' own precision. */
template <typename Scalar, int degree>
constexpr std::array<Scalar, (std::size_t) degree + 1> inverseFactorials()
{
    std::array<Scalar, (std::size_t) degree + 1> c {};
    Scalar factorial = 1;
    for (int n = 0; n <= degree; ++n)
    {
        factorial *= n > 0 ? Scalar (n) : Scalar (1);
        c[(std::size_t) n] = Scalar (1) / factorial;
    }
    return c;
}

/** e^z from its Taylor series up to the given degree, by Horner's rule, in the lanes'
    own precision. */
template <int degree, typename Vector>
inline Vector expSeries (Vector z) noexcept
{
    using Scalar = std::remove_cv_t<std::remove_reference_t<decltype (z[0])>>;
    static constexpr auto c = inverseFactorials<Scalar, degree>();
    Vector p = z * c[(std::size_t) degree] + c[(std::size_t) degree - 1];
    for (int n = degree - 2; n >= 0; --n)
        p = p * z + c[(std::size_t) n];
    return p;
}

/** 2^t: t = k + f with integer k and |f| ≤ ½, 2^f = e^(f ln 2) from its Taylor series up to degree 8
    (what is left out is below 3e-10 of the result, 0.01 ulp of a float), scaled by 2^k. Callers keep t within
    [-160, 130] (clamping in float, where the comparisons stay vectorised), where a float
    result is already 0 or infinite at the ends. */
inline Doubles exp2Of (Doubles t) noexcept
{
    // Adding 1.5 × 2^52 rounds t to an integer k and leaves k in the low bits.
    const Doubles shifted = t + 0x1.8p52;
    const Doubles z = (t - (shifted - 0x1.8p52)) * ln2;
    return expSeries<8> (z) * (Doubles) (((Longs) shifted + 1023) << 52);
}

/** 10^x in single precision: x = k log10 2 + r with integer k and |r| <= ½ log10 2 (log10 2
    in two parts, the first short enough that k times it is exact), 10^r = e^(r ln 10) from
    its Taylor series up to degree 7 (what is left out is below 1e-8 of the result), then
    scaled by 2^k in two halves, each a normal float. */
inline Floats exp10Of (Floats x) noexcept
{
    // 10^39 overflows and 10^-48 underflows a float; NaN passes both comparisons.
    x = x > 39.0f ? 39.0f : x;
    x = x < -48.0f ? -48.0f : x;
    constexpr float roundingShift = 0x1.8p23f; // adding it rounds to an integer
    constexpr float log2Of10 = 3.32192809f, log10Of2High = 0.301025390625f, log10Of2Low = 4.6050389e-6f;
    const Floats k = (x * log2Of10 + roundingShift) - roundingShift;
    const Floats z = ((x - k * log10Of2High) - k * log10Of2Low) * 2.30258509f;
    const Floats p = expSeries<7> (z);
    const Ints whole = __builtin_convertvector (k, Ints), half = whole >> 1;
    return p * (Floats) ((half + 127) << 23) * (Floats) ((whole - half + 127) << 23);
}

/** tanh of each lane. Below ln(3)/2 (where tanh = 0.5) an odd polynomial,
    x + x³ Q(x²), fitted on Chebyshev nodes (0.09 ulp before rounding, the correction
    term at most a tenth of the result); above it 1 − 2 / (e^2x + 1) formed in double
    and rounded once. */
inline Floats tanhOf (Floats u) noexcept
{
    const Ints bits = (Ints) u;
    const Ints sign = bits & (std::int32_t) 0x80000000u;
    const Floats a = (Floats) (bits & 0x7fffffff);

    const Floats s = a * a;
    Floats q = s * -6.614278536e-03f + 2.131154016e-02f;
    q = q * s - 5.390977859e-02f;
    q = q * s + 1.333311498e-01f;
    q = q * s - 3.333333135e-01f;
    const Floats nearZero = a + a * (s * q);

    // Audio at sane levels stays below the switch-over, so the far branch is skipped
    // whenever no lane needs it.
    const Ints near = a < 0.5493061f;
    if (allLanes (near))
        return (Floats) ((Ints) nearZero | sign);

    const Floats capped = a < 40.0f ? a : 40.0f; // tanh is 1 in float long before 40
    const Doubles e = exp2Of (__builtin_convertvector (capped, Doubles) * (2.0 / ln2));
    const Floats farFromZero = __builtin_convertvector (1.0 - 2.0 / (e + 1.0), Floats);

    const Floats t = near ? nearZero : farFromZero;
    const Floats signed_ = (Floats) ((Ints) t | sign);
    return a == a ? signed_ : u; // NaN passes through
}

/** The saturator: 1.8181817 · tanh (0.55 (y + 0.012 y²)) with y = gain · x, each
    product rounded to float in that order (the rounding is part of the sound). */
inline Floats saturatorOf (Floats x, Floats gain) noexcept
{
    const Floats y = gain * x;
    return tanhOf (0.55f * (y + 0.012f * (y * y))) * saturatorMakeUp;
}

/** The gain computer's target in dB for a peak, as CompKernel::targetFor computes it. */
inline Floats targetOf (Floats peak, GainCurve curve) noexcept
{
    const Floats level = 20.0f * log10Of (peak < 1e-6f ? 1e-6f : peak);
    const Floats over = level - curve.thresholdDb;
    const float knee = curve.kneeDb;
    const Floats t = over + knee / 2.0f;
    const Floats inKnee = t * (t * (curve.slope - 1.0f)) / (2.0f * knee);
    const Floats above = over * (curve.slope - 1.0f);
    return 2.0f * over <= -knee ? 0.0f : (2.0f * over >= knee ? above : inKnee);
}

/** out[i] = function (in[i]...) for i < n, each lane taking its own sample of every
    input; the unused lanes of a short tail see 1. out may be one of the inputs. */
template <typename Function, typename... In>
inline void apply (float* out, int n, Function function, const In*... in) noexcept
{
    int i = 0;
    for (; i + 2 * lanes <= n; i += 2 * lanes)
    {
        const Floats v0 = function (load (in + i)...);
        const Floats v1 = function (load (in + i + lanes)...);
        store (out + i, v0);
        store (out + i + lanes, v1);
    }
    for (; i < n; i += lanes)
    {
        const int used = std::min (lanes, n - i);
        const Floats v = function (loadPart (in + i, used)...);
        std::memcpy (out + i, &v, sizeof (float) * (size_t) used);
    }
}

/** acc[j] = Σm (x[j + m] + x[j + span − m]) × taps[m] for j < width, the sum taken
    in tap order from 0 like the framework's loop. A fixed width lets the compiler keep
    the accumulators in vector registers. */
template <int width>
inline void pairSums (const float* x, int span, const float* taps, int numTaps, float* acc) noexcept
{
    for (int j = 0; j < width; ++j)
        acc[j] = 0.0f;
    for (int m = 0; m < numTaps; ++m)
    {
        const float t = taps[m];
        const float* a = x + m;
        const float* b = x + span - m;
        for (int j = 0; j < width; ++j)
            acc[j] += (a[j] + b[j]) * t;
    }
}

/** Lanes first … first + lanes/2 − 1 of a and b, alternating: a's, b's, a's … */
template <int first, std::size_t... k>
inline Floats zip (Floats a, Floats b, std::index_sequence<k...>) noexcept
{
    return __builtin_shufflevector (a, b, (k % 2 == 0 ? first + (int) k / 2 : lanes + first + (int) k / 2)...);
}

/** Every second lane of a and b together, from lane `first`: a's, then b's. */
template <int first, std::size_t... k>
inline Floats everySecond (Floats a, Floats b, std::index_sequence<k...>) noexcept
{
    return __builtin_shufflevector (a, b, (first + 2 * (int) k)...);
}

/** The half-band sums for outputs 0 to n − 1, `width` at a time and then one by one;
    each batch goes to write (first output's index, its sums, how many). */
template <int width, typename Write>
inline void halfbandChunks (const float* x, int span, const float* taps, int numTaps, int n, Write write) noexcept
{
    int i = 0;
    for (; i + width <= n; i += width)
    {
        float acc[(size_t) width];
        pairSums<width> (x + i, span, taps, numTaps, acc);
        write (i, acc, width);
    }
    for (; i < n; ++i)
    {
        float acc[1];
        pairSums<1> (x + i, span, taps, numTaps, acc);
        write (i, acc, 1);
    }
}

// Enough accumulators to hide the adds' latency.
constexpr int halfbandChunk = 4 * lanes;

/** Eight samples of one channel for dcBlock, in the same operations in every set. */
struct DcChunk
{
    using Wide = double __attribute__ ((vector_size (64)));
    using Narrow = float __attribute__ ((vector_size (32)));

    /** The low-pass of each of the eight samples from rest, taken in three doubling
        steps: after them lane j holds Σi≤j coef^(j−i) · gain · x[i]. */
    static Wide ownLowPass (const float* x, double gain, const Wide& powers) noexcept
    {
        Narrow in;
        std::memcpy (&in, x, sizeof (in));
        Wide p = __builtin_convertvector (in, Wide) * gain;
        const Wide zero {};
        p += powers[0] * __builtin_shufflevector (p, zero, 8, 0, 1, 2, 3, 4, 5, 6);
        p += powers[1] * __builtin_shufflevector (p, zero, 8, 9, 0, 1, 2, 3, 4, 5);
        p += powers[3] * __builtin_shufflevector (p, zero, 8, 9, 10, 11, 0, 1, 2, 3);
        return p;
    }

    /** Subtracts the low-pass, own part plus the carried-in state's decay, and returns the
        state to carry on, in every lane: only its multiply-add waits for the last step. */
    static Wide apply (float* x, Wide own, Wide carried, const Wide& powers) noexcept
    {
        Narrow out;
        std::memcpy (&out, x, sizeof (out));
        out -= __builtin_convertvector (own + powers * carried, Narrow);
        std::memcpy (x, &out, sizeof (out));
        return __builtin_shufflevector (own, own, 7, 7, 7, 7, 7, 7, 7, 7) + powers[7] * carried;
    }
};

void dcBlock (float* left, float* right, int n, DcBlockerState& s) noexcept
{
    // Local copies: the samples' stores could otherwise alias the state, and every step
    // would read it again from memory.
    const double coef = s.coef, gain = 1.0 - coef;
    DcChunk::Wide powers;
    std::memcpy (&powers, s.powers, sizeof (powers));
    DcChunk::Wide carried[2] { s.lowPass[0] - DcChunk::Wide {}, s.lowPass[1] - DcChunk::Wide {} };
    int k = 0;
    // The channels' steps are independent, so they overlap.
    for (; k + 8 <= n; k += 8)
    {
        carried[0] = DcChunk::apply (left + k, DcChunk::ownLowPass (left + k, gain, powers), carried[0], powers);
        if (right != nullptr)
            carried[1] = DcChunk::apply (right + k, DcChunk::ownLowPass (right + k, gain, powers), carried[1], powers);
    }
    float* channels[2] = { left, right };
    for (int c = 0; c < 2 && channels[c] != nullptr; ++c)
    {
        double lowPass = carried[c][0];
        for (int i = k; i < n; ++i)
        {
            lowPass = coef * lowPass + gain * channels[c][i];
            channels[c][i] -= (float) lowPass;
        }
        s.lowPass[c] = lowPass;
    }
}

void tanhInPlace (float* samples, int n) noexcept { apply (samples, n, [] (Floats x) { return tanhOf (x); }, samples); }
void log10InPlace (float* samples, int n) noexcept { apply (samples, n, [] (Floats x) { return log10Of (x); }, samples); }
void exp10InPlace (float* samples, int n) noexcept { apply (samples, n, [] (Floats x) { return exp10Of (x); }, samples); }

void saturate (float* samples, const float* gains, int n) noexcept
{
    apply (samples, n, [] (Floats x, Floats g) { return saturatorOf (x, g); }, samples, gains);
}

void peaksToTargets (float* samples, int n, GainCurve curve) noexcept
{
    apply (samples, n, [curve] (Floats x) { return targetOf (x, curve); }, samples);
}

float peaksToGains (float* samples, int n, GainCurve curve, float attack, float release, float g,
                    float& smallest) noexcept
{
    // A vector's worth of steps at a time, in a pipeline: the next vector's targets before
    // the steps and the last one's gains after them, all in place. The vector math then
    // sits among the steps, which wait on one another, and runs while they wait.
    Floats least = smallest - Floats {};
    auto targetsAt = [&] (int i) {
        if (i + lanes <= n)
            store (samples + i, targetOf (load (samples + i), curve));
        else if (i < n)
        {
            const Floats t = targetOf (loadPart (samples + i, n - i), curve);
            std::memcpy (samples + i, &t, sizeof (float) * (size_t) (n - i));
        }
    };
    auto gainsAt = [&] (int i) {
        const int used = std::min (lanes, n - i);
        Floats out = least; // a short tail's unused lanes leave the least alone
        if (used == lanes)
            out = load (samples + i);
        else
            std::memcpy (&out, samples + i, sizeof (float) * (size_t) used);
        least = out < least ? out : least;
        const Floats gains = exp10Of (out * 0.05f);
        if (used == lanes)
            store (samples + i, gains);
        else
            std::memcpy (samples + i, &gains, sizeof (float) * (size_t) used);
    };
    targetsAt (0);
    for (int i = 0; i < n; i += lanes)
    {
        targetsAt (i + lanes);
        for (int j = i; j < std::min (i + lanes, n); ++j)
        {
            const float target = samples[j];
            const float attacked = attack * g + (1.0f - attack) * target;
            const float released = release * g + (1.0f - release) * target;
            g = target < g ? attacked : released;
            samples[j] = g;
        }
        if (i > 0)
            gainsAt (i - lanes);
    }
    gainsAt ((n - 1) / lanes * lanes);
    for (int j = 0; j < lanes; ++j)
        smallest = least[j] < smallest ? least[j] : smallest;
    return g;
}

inline Floats magnitude (Floats x) noexcept
{
    return (Floats) ((Ints) x & 0x7fffffff);
}

void peaks (const float* left, const float* right, float* out, int n) noexcept
{
    apply (out, n, [] (Floats l, Floats r) {
        const Floats a = magnitude (l), b = magnitude (r);
        return a < b ? b : a; // as std::max (a, b), NaN included
    }, left, right);
}

void linkedPeaks (const float* left, const float* right, float* outLeft, float* outRight, float link, int n) noexcept
{
    // Both inputs are read before either output is written, so an output may be its input.
    for (int i = 0; i < n; i += lanes)
    {
        const int used = std::min (lanes, n - i);
        const Floats a = magnitude (loadPart (left + i, used)), b = magnitude (loadPart (right + i, used));
        const Floats heardFromRight = link * b, heardFromLeft = link * a;
        const Floats l = a < heardFromRight ? heardFromRight : a, r = b < heardFromLeft ? heardFromLeft : b;
        std::memcpy (outLeft + i, &l, sizeof (float) * (size_t) used);
        std::memcpy (outRight + i, &r, sizeof (float) * (size_t) used);
    }
}

void applyGain (float* left, float* right, const float* gains, float* terms, float weight, int n) noexcept
{
    // gains may be terms, so the terms come last.
    const auto gain = [] (Floats x, Floats g) { return x * g; };
    if (gains != nullptr)
        for (float* x : { left, right })
            if (x != nullptr)
                apply (x, n, gain, x, gains);
    if (right == nullptr)
        apply (terms, n, [weight] (Floats a) { return weight * (a * a); }, left);
    else
        apply (terms, n, [weight] (Floats a, Floats b) { return weight * (a * a + b * b); }, left, right);
}

void halfbandUp (const float* x, int span, const float* taps, int numTaps, float centre, float* out, int n) noexcept
{
    const float* middle = x + (span + 1) / 2;
    halfbandChunks<halfbandChunk> (x, span, taps, numTaps, n, [&] (int i, const float* sums, int count) {
        int j = 0;
        for (; j + lanes <= count; j += lanes)
        {
            const Floats even = load (sums + j), odd = load (middle + i + j) * centre;
            store (out + 2 * (i + j), zip<0> (even, odd, std::make_index_sequence<lanes>()));
            store (out + 2 * (i + j) + lanes, zip<lanes / 2> (even, odd, std::make_index_sequence<lanes>()));
        }
        for (; j < count; ++j)
        {
            out[2 * (i + j)] = sums[j];
            out[2 * (i + j) + 1] = middle[i + j] * centre;
        }
    });
}

void halfbandDown (const float* even, const float* odd, int span, const float* taps, int numTaps, float centre,
                   float* out, int n) noexcept
{
    halfbandChunks<halfbandChunk> (even, span, taps, numTaps, n, [&] (int i, const float* sums, int count) {
        for (int j = 0; j < count; ++j)
            out[i + j] = sums[j] + odd[i + j] * centre;
    });
}

void deinterleave (const float* in, float* even, float* odd, int n) noexcept
{
    int i = 0;
    for (; i + lanes <= n; i += lanes)
    {
        const Floats a = load (in + 2 * i), b = load (in + 2 * i + lanes);
        store (even + i, everySecond<0> (a, b, std::make_index_sequence<lanes>()));
        store (odd + i, everySecond<1> (a, b, std::make_index_sequence<lanes>()));
    }
    for (; i < n; ++i)
    {
        even[i] = in[2 * i];
        odd[i] = in[2 * i + 1];
    }
}

} // namespace

extern const VectorKernels kernels;
const VectorKernels kernels { tanhInPlace, log10InPlace, exp10InPlace, saturate, peaksToTargets, peaksToGains,
                              halfbandUp, halfbandDown, deinterleave, dcBlock, peaks, linkedPeaks, applyGain };

} // namespace sv::VECTOR_ISA
