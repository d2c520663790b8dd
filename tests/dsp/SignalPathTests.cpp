#include "ProcessorFixture.h"

#include "dsp/SignalPath.h"

#include <algorithm>
#include <cmath>
#include <malloc.h>
#include <vector>

using test::ProcessorFixture;

namespace
{
double rms (const float* x, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / n);
}

/** How far out is from in delayed by lag and scaled by the best-fitting gain, relative
    to the signal, over [from, to); the gain is returned through bestGain. */
double misfitAtLag (const float* in, const float* out, int lag, int from, int to, double& bestGain)
{
    double cross = 0.0, ref = 0.0;
    for (int i = from; i < to; ++i)
    {
        cross += (double) out[i] * in[i - lag];
        ref += (double) in[i - lag] * in[i - lag];
    }
    bestGain = cross / ref;
    double err = 0.0;
    for (int i = from; i < to; ++i)
    {
        const double d = out[i] - bestGain * in[i - lag];
        err += d * d;
    }
    return std::sqrt (err / (bestGain * bestGain * ref));
}

/** The saturator as the audio path applies it, written out plainly. */
double saturate (double y)
{
    return std::tanh (0.55 * (y + 0.012 * y * y)) * (1.0 / 0.55);
}

bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)))
                return false;
    return true;
}
} // namespace

TEST_F (ProcessorFixture, ConstantInputSettlesOnTheStaticCurve)
{
    const struct { float thresholdDb; int ratioIndex; float expectedDb; } cases[] = {
        { -18.0f, 2, -13.5f }, // the defaults: 18 dB over at 4:1
        { -24.0f, 3, -21.0f }, // 24 dB over at 8:1
        { -10.0f, 1, -5.0f },  // 10 dB over at 2:1
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expectedDb);
        set ("threshold", c.thresholdDb);
        set ("ratio", (float) c.ratioIndex);
        oversample (0);
        auto dc = test::makeConstant (2, (int) rate, 1.0f);
        render (dc);
        EXPECT_NEAR (processor.meterGrDb.load(), c.expectedDb, 0.01f);
    }
}

class OversamplingIndex : public ProcessorFixture, public ::testing::WithParamInterface<int>
{
};

INSTANTIATE_TEST_SUITE_P (EveryIndex, OversamplingIndex, ::testing::Range (0, 8));

TEST_P (OversamplingIndex, MixZeroIsTheDryInputDelayedByTheReportedLatency)
{
    set ("inputGain", 6.0f);
    set ("outputGain", -3.0f);
    set ("mixWetDry", 0.0f);
    oversample (GetParam());

    const int latency = processor.getLatencySamples();
    if (GetParam() == 0)
        EXPECT_EQ (latency, 0);
    else
        EXPECT_GT (latency, 0);
    ASSERT_LT (latency, 256);

    // Blocks shorter than the latency take the delayed dry signal from earlier blocks.
    for (int block : { blockSize, 7 })
    {
        SCOPED_TRACE (block);
        processor.reset();
        constexpr int position = 700;
        auto buffer = test::makeImpulse (2, 2048, position, 0.5f);
        render (buffer, block);

        const float expected = 0.5f * std::pow (10.0f, 6.0f / 20.0f) * std::pow (10.0f, -3.0f / 20.0f);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_NEAR (buffer.getSample (c, i), i == position + latency ? expected : 0.0f, 1e-6f)
                    << "channel " << c << " sample " << i;
    }
}

TEST_P (OversamplingIndex, QuietWetSignalIsTheInputDelayedByTheLatency)
{
    oversample (GetParam());
    const int latency = processor.getLatencySamples();
    const int n = 24000;
    // -40 dBFS stays below the knee: no reduction, and the saturator is linear here.
    const auto input = test::makeSine (2, n, rate, 997.0, 0.01f);
    auto output = input;
    render (output);

    const int from = 4800; // after the DC blocker's start-up
    for (int c = 0; c < 2; ++c)
    {
        SCOPED_TRACE (c);
        const float* in = input.getReadPointer (c);
        const float* out = output.getReadPointer (c);
        double gain = 0.0, gainBefore = 0.0, gainAfter = 0.0;
        EXPECT_LT (misfitAtLag (in, out, latency, from, n, gain), 0.01);
        EXPECT_GT (misfitAtLag (in, out, latency - 1, from, n, gainBefore), 0.1);
        EXPECT_GT (misfitAtLag (in, out, latency + 1, from, n, gainAfter), 0.1);

        // The saturator and the DC blocker are transparent to small signals. From 8x up
        // the later half-band stages are designed with shallower stop-bands and so carry
        // more pass-band ripple (about 0.7 dB at 128x).
        EXPECT_NEAR (gain, 1.0, GetParam() <= 2 ? 1e-3 : 0.1);
    }
}

TEST_F (ProcessorFixture, MonoRunsLikeStereoWithEqualChannels)
{
    VcaProcessor mono;
    ASSERT_TRUE (mono.setBusesLayout (VcaProcessor::layoutFor (1)));
    for (auto* p : { &processor, &mono })
    {
        test::setParam (*p, "threshold", -30.0f);
        p->prepareToPlay (rate, blockSize);
    }

    auto stereoBuffer = test::makeSine (2, 9000, rate, 220.0, 0.8f);
    auto monoBuffer = test::makeSine (1, 9000, rate, 220.0, 0.8f);
    render (stereoBuffer);
    test::renderBlocks (mono, monoBuffer, blockSize);

    EXPECT_LT (processor.meterGrDb.load(), -6.0f);
    EXPECT_FLOAT_EQ (mono.meterGrDb.load(), processor.meterGrDb.load());
    EXPECT_FLOAT_EQ (mono.meterInDb.load(), processor.meterInDb.load());
    EXPECT_FLOAT_EQ (mono.meterOutDb.load(), processor.meterOutDb.load());
    for (int i = 0; i < monoBuffer.getNumSamples(); ++i)
        ASSERT_NEAR (monoBuffer.getSample (0, i), stereoBuffer.getSample (0, i), 1e-6f) << i;
}

TEST_F (ProcessorFixture, ChannelsBeyondTheSecondAreLeftAlone)
{
    set ("threshold", -30.0f);
    prepare();
    VcaProcessor twoChannels;
    test::setParam (twoChannels, "threshold", -30.0f);
    twoChannels.prepareToPlay (rate, blockSize);

    const int n = 4096;
    auto three = test::makeSine (3, n, rate, 330.0, 0.7f);
    juce::Random random (7);
    for (int i = 0; i < n; ++i)
        three.setSample (2, i, random.nextFloat() * 2.0f - 1.0f);
    const juce::AudioBuffer<float> thirdBefore (three);
    auto two = test::makeSine (2, n, rate, 330.0, 0.7f);

    render (three);
    test::renderBlocks (twoChannels, two, blockSize);

    for (int i = 0; i < n; ++i)
    {
        ASSERT_EQ (three.getSample (2, i), thirdBefore.getSample (2, i)) << i;
        ASSERT_EQ (three.getSample (0, i), two.getSample (0, i)) << i;
        ASSERT_EQ (three.getSample (1, i), two.getSample (1, i)) << i;
    }
}

TEST (SignalPath, InputMeterReadsTheMeanSquareAfterTheInputGain)
{
    // A sine of peak 0.1 has a mean square of 0.005: -23 dB. The meter settles within 1 s.
    for (float gainDb : { 0.0f, 6.0f, -6.0f })
    {
        SCOPED_TRACE (gainDb);
        VcaProcessor p;
        test::setParam (p, "inputGain", gainDb);
        test::setParam (p, "threshold", 0.0f);
        p.setRateAndBufferSizeDetails (48000.0, 512);
        p.prepareToPlay (48000.0, 512);
        auto buffer = test::makeSine (2, 48000, 48000.0, 1000.0, 0.1f);
        test::renderBlocks (p, buffer, 512);
        EXPECT_NEAR (p.meterInDb.load(), 10.0f * std::log10 (0.005f) + gainDb, 0.05f);
    }
}

TEST (SignalPath, MixLeavingFullyWetBlendsInTheDrySignalOfEarlierBlocks)
{
    // At 4x the dry signal lags by the latency, so a mix that starts to move at a block's
    // start takes its first dry samples from the block before. Fully wet needs no dry
    // copy, yet the same samples must be there as just short of fully wet.
    auto secondBlock = [] (float mixBefore) {
        VcaProcessor p;
        test::setParam (p, "mixWetDry", mixBefore);
        p.setRateAndBufferSizeDetails (48000.0, 256);
        p.prepareToPlay (48000.0, 256);
        auto buffer = test::makeSine (2, 512, 48000.0, 3000.0, 0.5f);
        test::renderBlocks (p, buffer, 256);
        test::setParam (p, "mixWetDry", 0.0f);
        auto second = test::makeSine (2, 256, 48000.0, 3000.0, 0.5f);
        test::renderBlocks (p, second, 256);
        return second;
    };
    // The mix moves in steps of 0.001; that step apart, the outputs differ by at most
    // about 0.001, while a missing history would leave out up to 0.03 of dry signal.
    const auto fullyWet = secondBlock (1.0f), nearlyWet = secondBlock (0.999f);
    const int latency = 61;
    for (int i = 0; i < latency; ++i)
        ASSERT_NEAR (fullyWet.getSample (0, i), nearlyWet.getSample (0, i), 3e-3f) << i;
}

TEST_F (ProcessorFixture, DcBlockerRemovesTheSaturatorsOffset)
{
    set ("inputGain", 12.0f);
    set ("threshold", 0.0f);
    set ("ratio", 0.0f);
    oversample (0);
    const int n = 72000; // 1.5 s of a 100 Hz tone
    auto buffer = test::makeSine (2, n, rate, 100.0, 0.5f);
    render (buffer);

    // The last 0.5 s hold 50 whole periods.
    const int from = n - 24000;
    const float* out = buffer.getReadPointer (0);
    double mean = 0.0;
    for (int i = from; i < n; ++i)
        mean += out[i];
    mean /= (n - from);

    const double amplitude = buffer.getMagnitude (0, from, n - from);
    double offset = 0.0;
    for (int i = 0; i < 480; ++i)
        offset += saturate (amplitude * std::sin (juce::MathConstants<double>::twoPi * i / 480.0)) / 480.0;

    ASSERT_GT (offset, 0.005) << "the tone must be loud enough for the saturator to create an offset";
    EXPECT_LT (std::abs (mean), 0.01 * offset);
}

TEST_F (ProcessorFixture, GainReductionMeterHoldsItsPeakForHalfASecond)
{
    set ("attack", 0.1f);
    set ("release", 50.0f);
    set ("threshold", -30.0f);
    oversample (0);
    // A constant level deepens the reduction monotonically, so the hold starts with
    // the burst's last block.
    auto burst = test::makeConstant (2, 19 * blockSize, 1.0f);
    render (burst);
    const float peakDb = processor.meterGrDb.load();
    ASSERT_LT (peakDb, -15.0f);

    const double dt = blockSize / rate;
    juce::AudioBuffer<float> silence (2, blockSize);
    std::vector<float> meter; // after each block of silence
    for (int b = 0; b < 200; ++b)
    {
        silence.clear();
        render (silence);
        meter.push_back (processor.meterGrDb.load());
    }

    const int holdBlocks = (int) std::ceil (0.5 / dt); // the block in which the hold runs out
    for (int b = 0; b < holdBlocks; ++b)
        ASSERT_EQ (meter[(size_t) b], peakDb) << "block " << b << ", " << (b + 1) * dt << " s";
    EXPECT_GT (meter[(size_t) holdBlocks], peakDb);

    // Afterwards it returns towards 0 dB with a 0.5 s time constant.
    const int oneTimeConstant = holdBlocks + (int) std::round (0.5 / dt);
    EXPECT_NEAR (meter[(size_t) oneTimeConstant] / peakDb, std::exp (-1.0), 0.02);
}

namespace
{
/** The reduction in dB, sample by sample, after a loud tone gives way to a quiet one:
    a 12 kHz tone sampled at 45 degrees has a constant magnitude at 48 kHz, so the
    detector sees a steady level and the output shows the gain directly. */
std::vector<float> recoveryAfterLoudTone (bool autoRelease, float releaseMs)
{
    VcaProcessor p;
    test::setParam (p, "threshold", -30.0f);
    test::setParam (p, "ratio", 4.0f); // 10:1, so 0 dBFS gives 27 dB of reduction
    test::setParam (p, "attack", 0.1f);
    test::setParam (p, "release", releaseMs);
    test::setParam (p, "releaseAuto", autoRelease ? 1.0f : 0.0f);
    test::setParam (p, "osLive", 0.0f);
    p.prepareToPlay (48000.0, 512);

    constexpr double rate = 48000.0, quarter = juce::MathConstants<double>::pi / 4.0;
    const float loud = std::sqrt (2.0f), quiet = loud * 0.01f; // |x| = 0 dBFS, then -40 dBFS
    auto before = test::makeSine (2, 24000, rate, 12000.0, loud, quarter);
    test::renderBlocks (p, before, 512);

    const int n = 8 * 48000;
    auto after = test::makeSine (2, n, rate, 12000.0, quiet, quarter);
    test::renderBlocks (p, after, 512);

    // Four samples hold one period; the last value is the settled gain, taken as 0 dB.
    std::vector<float> grDb;
    const double inRms = quiet / std::sqrt (2.0);
    for (int i = 0; i + 4 <= n; i += 4)
        grDb.push_back ((float) (20.0 * std::log10 (rms (after.getReadPointer (0) + i, 4) / inRms)));
    const float settled = grDb.back();
    for (auto& g : grDb)
        g -= settled;
    return grDb;
}

/** Seconds the reduction takes to relax from one depth to another. */
double secondsBetween (const std::vector<float>& grDb, float fromDb, float toDb)
{
    auto firstAbove = [&] (float level) {
        for (size_t i = 0; i < grDb.size(); ++i)
            if (grDb[i] > level)
                return (double) i * 4.0 / 48000.0;
        ADD_FAILURE() << "never relaxed to " << level << " dB";
        return 0.0;
    };
    return firstAbove (toDb) - firstAbove (fromDb);
}
} // namespace

TEST (SignalPath, AutomaticReleaseIsFastWhenDeepAndSlowNearZero)
{
    const auto automatic = recoveryAfterLoudTone (true, 200.0f);
    const auto fast = recoveryAfterLoudTone (false, 150.0f);
    const auto slow = recoveryAfterLoudTone (false, 1800.0f);

    // From 20 to 8 dB of reduction the deep release (0.15 s) applies throughout.
    EXPECT_NEAR (secondsBetween (automatic, -20.0f, -8.0f) / secondsBetween (fast, -20.0f, -8.0f), 1.0, 0.03);

    // Within 0.1 dB of no reduction it is nearly the shallow release (1.8 s).
    const double nearZero = secondsBetween (automatic, -0.1f, -0.03f);
    EXPECT_GT (nearZero / secondsBetween (slow, -0.1f, -0.03f), 0.8);
    EXPECT_LT (nearZero / secondsBetween (slow, -0.1f, -0.03f), 1.0);
    EXPECT_GT (nearZero / secondsBetween (fast, -0.1f, -0.03f), 5.0);
}

TEST_F (ProcessorFixture, TrippedGuardSilencesTheBlockAndProcessingResumesClean)
{
    // Half the mix is the dry signal, so a runaway input level reaches the output.
    set ("mixWetDry", 0.5f);
    prepare();
    VcaProcessor fresh;
    test::setParam (fresh, "mixWetDry", 0.5f);
    fresh.prepareToPlay (rate, blockSize);

    auto bad = test::makeSine (2, blockSize, rate, 440.0, 0.5f);
    bad.setSample (0, 100, 1.0e6f);
    render (bad);
    EXPECT_EQ (processor.guardTrips.load(), 1);
    EXPECT_EQ (bad.getMagnitude (0, blockSize), 0.0f);

    auto afterTrip = test::makeSine (2, 8 * blockSize, rate, 440.0, 0.9f);
    auto reference = afterTrip;
    render (afterTrip);
    test::renderBlocks (fresh, reference, blockSize);
    EXPECT_EQ (processor.guardTrips.load(), 1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < afterTrip.getNumSamples(); ++i)
            ASSERT_EQ (afterTrip.getSample (c, i), reference.getSample (c, i)) << c << ", " << i;
}

class RateAndBlock : public ::testing::TestWithParam<double>
{
};

INSTANTIATE_TEST_SUITE_P (CommonRates, RateAndBlock, ::testing::Values (44100.0, 48000.0, 96000.0, 192000.0));

TEST_P (RateAndBlock, AnyBlockSizeGivesTheSameFiniteOutputAndLatency)
{
    const double rate = GetParam();
    constexpr int preparedMaximum = 768;
    const int n = (int) (rate * 0.25);
    const auto input = test::makeSine (2, n, rate, 220.0, 0.7f);

    auto renderWith = [&] (int block, int& latency) {
        VcaProcessor p;
        test::setParam (p, "threshold", -30.0f);
        p.setRateAndBufferSizeDetails (rate, preparedMaximum);
        p.prepareToPlay (rate, preparedMaximum);
        auto buffer = input;
        test::renderBlocks (p, buffer, block);
        latency = p.getLatencySamples();
        return buffer;
    };

    int referenceLatency = 0;
    const auto reference = renderWith (preparedMaximum, referenceLatency);
    ASSERT_TRUE (allFinite (reference));
    EXPECT_GT (referenceLatency, 0); // 4x live oversampling by default

    for (int block : { 1, 17, 512, 2000 }) // 2000 exceeds the prepared maximum
    {
        SCOPED_TRACE (block);
        int latency = 0;
        const auto output = renderWith (block, latency);
        EXPECT_EQ (latency, referenceLatency);
        float largestDifference = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                largestDifference = std::max (largestDifference, std::abs (output.getSample (c, i) - reference.getSample (c, i)));
        EXPECT_TRUE (allFinite (output));
        EXPECT_LT (largestDifference, 1e-5f);
    }
}

namespace
{
double heapBytes()
{
    const auto info = mallinfo2();
    return (double) (info.uordblks + info.hblkhd);
}
} // namespace

// The unit's buffers follow its internal slices, not the host's block: at most 4 MiB
// for any maximum block, and no more for 65536 than for 8192.
TEST (SignalPathUnit, HeapStaysBoundedWhateverTheHostBlock)
{
    double heapAt[3] = {};
    const int maxBlocks[] = { 512, 8192, 65536 };
    for (int k = 0; k < 3; ++k)
    {
        const double before = heapBytes();
        sv::SignalPath path;
        path.prepare (192000.0, maxBlocks[k], 2, {});
        heapAt[k] = heapBytes() - before;
        EXPECT_LE (heapAt[k], 4.0 * 1024 * 1024) << "blocks of " << maxBlocks[k];
    }
    EXPECT_NEAR (heapAt[2], heapAt[1], 4096.0); // the allocator's own bookkeeping may differ
}

// Host blocks far beyond the unit's internal slices sound like small ones, at every
// oversampling index (the slices follow the index).
TEST (SignalPathUnit, LargeHostBlocksSoundLikeSmallOnes)
{
    const auto input = test::makeSine (2, 24000, 48000.0, 220.0, 0.7f);
    auto renderWith = [&input] (int osIndex, int maxBlock, int block) {
        VcaProcessor p;
        test::setParam (p, "threshold", -30.0f);
        test::setParam (p, "mixWetDry", 0.8f);
        test::setParam (p, "osRender", (float) osIndex);
        p.setNonRealtime (true);
        p.setRateAndBufferSizeDetails (48000.0, maxBlock);
        p.prepareToPlay (48000.0, maxBlock);
        auto buffer = input;
        test::renderBlocks (p, buffer, block);
        return buffer;
    };
    for (int osIndex = 0; osIndex <= 7; ++osIndex)
    {
        SCOPED_TRACE (osIndex);
        const auto small = renderWith (osIndex, 512, 512);
        const auto large = renderWith (osIndex, 65536, 24000);
        float largestDifference = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                largestDifference = std::max (largestDifference, std::abs (small.getSample (c, i) - large.getSample (c, i)));
        EXPECT_LT (largestDifference, 1e-5f);
    }
}

// A path reset at an input gain plays exactly the gain that a path moving to it settles
// on, so a run started at a gain hears what the plug-in plays there. At these gains
// dividing by 20 and multiplying by 0.05 round apart.
TEST (SignalPathUnit, ResetStartsAtTheGainARampSettlesOn)
{
    const auto input = test::makeSine (1, 4800, 48000.0, 440.0, 0.3f);
    for (const float gainDb : { 3.1f, 6.4f, -9.0f, 12.4f })
    {
        SCOPED_TRACE (gainDb);
        sv::SignalSettings at;
        at.inputGainDb = gainDb;
        at.wetShare = 0.0f; // the output is the input after its gain, to the bit
        at.osLiveIndex = 0;
        auto from = at;
        from.inputGainDb = 0.0f;

        sv::SignalPath resetThere, rampedThere;
        resetThere.prepare (48000.0, 512, 1, at);
        rampedThere.prepare (48000.0, 512, 1, from);
        auto settling = input; // longer than the gain's ramp
        rampedThere.process (settling.getArrayOfWritePointers(), 1, settling.getNumSamples(), at);

        auto a = input, b = input;
        resetThere.process (a.getArrayOfWritePointers(), 1, a.getNumSamples(), at);
        rampedThere.process (b.getArrayOfWritePointers(), 1, b.getNumSamples(), at);
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << i;
    }
}

// The kernel's gains as the path reports them, one per host sample. On a step from
// silence to full scale they settle on the static curve at every oversampling index,
// and they fall when the sound rises, within the index's latency: each is its host
// sample's own, not one of an earlier sample's oversampled steps. Asking for them
// leaves the sound as it was.
TEST (SignalPathUnit, ReportsTheKernelsGainForEveryHostSample)
{
    constexpr double rate = 48000.0;
    constexpr int silence = 4800, n = 48000, block = 512;
    auto input = test::makeConstant (1, n, 1.0f);
    input.clear (0, 0, silence);

    // The default settings, 18 dB over the threshold at 4:1: 13.5 dB of reduction.
    const float settledDb = 13.5f;
    auto run = [&] (int osIndex, float* gains) {
        sv::SignalSettings s;
        s.osRenderIndex = osIndex;
        s.nonRealtime = true;
        sv::SignalPath path;
        path.prepare (rate, block, 1, s);
        auto audio = input;
        for (int start = 0; start < n; start += block)
        {
            float* io[] = { audio.getWritePointer (0, start) };
            path.process (io, 1, std::min (block, n - start), s, gains != nullptr ? gains + start : nullptr);
        }
        return std::pair { audio, path.getLatencySamples() };
    };
    auto halfwayAt = [&] (const std::vector<float>& gains) {
        const float halfway = std::pow (10.0f, -settledDb / 40.0f);
        return (int) (std::find_if (gains.begin(), gains.end(), [&] (float g) { return g <= halfway; }) - gains.begin());
    };

    std::vector<float> offGains (n);
    run (0, offGains.data());
    for (const int osIndex : { 0, 1, 3, 5 })
    {
        SCOPED_TRACE (osIndex);
        std::vector<float> gains (n, 0.0f);
        const auto [tapped, latency] = run (osIndex, gains.data());
        EXPECT_NEAR (-20.0f * std::log10 (gains.back()), settledDb, 0.01f);
        EXPECT_GT (halfwayAt (gains), silence);
        EXPECT_NEAR (halfwayAt (gains), halfwayAt (offGains), latency + 2);

        const auto untapped = run (osIndex, nullptr).first;
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (tapped.getSample (0, i), untapped.getSample (0, i)) << i;
    }
}
