#pragma once

namespace sv
{

/** The saturator's make-up gain: one unit in the last place below the float nearest to
    1 / 0.55, so that small signals pass at (almost exactly) unity gain. */
constexpr float saturatorMakeUp = 1.8181817f;
static_assert ((double) saturatorMakeUp == 1.8181817531585693);

/** The compressor's static curve, as CompKernel's gain computer reads it. */
struct GainCurve
{
    float thresholdDb, kneeDb, slope;
};

/** A DC blocker: the signal minus its one-pole low-pass, whose states are kept in double. */
struct DcBlockerState
{
    double coef = 0.9993;   // the low-pass's
    double powers[8] = {};  // coef¹ … coef⁸
    double lowPass[2] = {}; // per channel
};

/** The signal path's loops over whole blocks. They are compiled once for each
    instruction set the build targets and the fastest one the processor runs is chosen at
    start-up; every set gives the same results to the bit (the same operations in the
    same order, more lanes at once). Audio thread: none allocates or throws. */
struct VectorKernels
{
    /** Replaces each sample by its hyperbolic tangent, within 1 ulp of the exact value
        for every float; infinities give ±1, NaN stays NaN. */
    void (*tanh) (float* samples, int n) noexcept;

    /** Replaces each positive normal sample by its base-10 logarithm, within 1 ulp
        (formed in double to about 1e-12 and rounded once). */
    void (*log10) (float* samples, int n) noexcept;

    /** Replaces each sample x by 10^x, within 1.5 ulp wherever the result is a normal
        float (formed in single precision, which halves the work of a double one),
        overflowing to infinity and underflowing to 0 like the float result. */
    void (*exp10) (float* samples, int n) noexcept;

    /** The gain stage and saturator: x becomes saturatorMakeUp × tanh (0.55 (y + 0.012 y²))
        with y = gain × x, the tanh as above. */
    void (*saturate) (float* samples, const float* gains, int n) noexcept;

    /** Replaces each detector peak by the gain computer's target in dB for it: the level
        20 log10 (max (peak, 1e-6)) against the curve, exactly as CompKernel computes it. */
    void (*peaksToTargets) (float* samples, int n, GainCurve curve) noexcept;

    /** CompKernel's block path when the release has a single coefficient: each peak's
        target as peaksToTargets, then step by step from g the ballistics g ← target < g ?
        attack × g + (1 − attack) × target : release × g + (1 − release) × target, and each
        step's g to the linear gain 10^(g × 0.05) as exp10, in place of the peak. Returns
        the last g; smallest becomes the least of itself and every g. */
    float (*peaksToGains) (float* samples, int n, GainCurve curve, float attack, float release, float g,
                           float& smallest) noexcept;

    /** One half-band filter's upsampling: out[2i] = Σm (x[i + m] + x[i + span − m]) × taps[m]
        (the symmetric half, summed in tap order from m = 0) and out[2i + 1] =
        x[i + (span + 1) / 2] × centre (the centre tap), for i < n. */
    void (*halfbandUp) (const float* x, int span, const float* taps, int numTaps, float centre, float* out,
                        int n) noexcept;

    /** One half-band filter's downsampling from its two input phases: out[i] =
        Σm (even[i + m] + even[i + span − m]) × taps[m] + odd[i] × centre, the sum as in
        halfbandUp. */
    void (*halfbandDown) (const float* even, const float* odd, int span, const float* taps, int numTaps,
                          float centre, float* out, int n) noexcept;

    /** Splits 2n interleaved samples: even[i] = in[2i] and odd[i] = in[2i + 1]. */
    void (*deinterleave) (const float* in, float* even, float* odd, int n) noexcept;

    /** Removes the DC from left, and from right unless it is null, in place: each sample
        less the low-pass lowPass ← coef · lowPass + (1 − coef) · sample, formed eight
        samples a step so that only one multiply-add per step waits for the step
        before; it differs from the one-by-one recursion only by rounding. */
    void (*dcBlock) (float* left, float* right, int n, DcBlockerState& state) noexcept;

    /** out[i] = max (|left[i]|, |right[i]|); out may be either input. */
    void (*peaks) (const float* left, const float* right, float* out, int n) noexcept;

    /** The two detectors of unlinked channels: outLeft[i] = max (|left[i]|, link × |right[i]|)
        and outRight[i] = max (|right[i]|, link × |left[i]|), max as in peaks. Each output
        may be its own input. */
    void (*linkedPeaks) (const float* left, const float* right, float* outLeft, float* outRight, float link,
                         int n) noexcept;

    /** Multiplies left, and right unless it is null, by gains (null gains: unity), and
        sets terms[i] to weight × the sum of the channels' squared results. terms may be
        gains. */
    void (*applyGain) (float* left, float* right, const float* gains, float* terms, float weight, int n) noexcept;
};

enum class InstructionSet
{
    generic, // what every processor of the target architecture runs
    avx2,
    avx512   // F, DQ, VL and BW
};

/** Whether this build has kernels for the set and this processor runs them. */
bool isSupported (InstructionSet set) noexcept;

/** The kernels for one set; only for a supported set. */
const VectorKernels& vectorKernels (InstructionSet set) noexcept;

/** The kernels of the fastest supported set. */
const VectorKernels& vectorKernels() noexcept;

} // namespace sv
