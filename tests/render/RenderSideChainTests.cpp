// The side chain through the renderer, as a person keys a track from another file.
#include "RenderCliRig.h"
#include "dsp/CompKernel.h"
#include "dsp/SignalSettings.h"

using namespace rendertest;

namespace
{
constexpr double rate = 48000.0;
constexpr int length = 3 * (int) rate;
constexpr float keyAmplitude = 0.5f;                  // the burst's peak, -6 dBFS
constexpr double burstStart = 1.0, burstEnd = 1.5;    // seconds; the key file ends at 1.6 s
constexpr double duringFrom = 1.2, duringTo = 1.45;   // the burst's settled part
constexpr double quietFrom = 0.2, quietTo = 0.9;      // before the burst
constexpr double afterFrom = 2.5, afterTo = 3.0;      // the release done, past the key file's end
// The fastest attack keeps the detector on the burst's peaks, where the static curve reads.
const juce::StringArray curve { "--set", "threshold=-30", "--set", "ratio=4", "--set", "attack=0.1", "--set", "osRender=4x" };

/** Steady noise well below the threshold, its own in each channel. */
juce::AudioBuffer<float> noise()
{
    juce::Random random (29);
    juce::AudioBuffer<float> audio (2, length);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            audio.setSample (c, i, 0.05f * (2.0f * random.nextFloat() - 1.0f));
    return audio;
}

/** A 1 kHz burst from burstStart to burstEnd in the chosen channels, silence elsewhere. */
juce::AudioBuffer<float> keyBurst (bool left, bool right, int channels = 2)
{
    juce::AudioBuffer<float> key (channels, (int) (1.6 * rate));
    key.clear();
    for (int i = (int) (burstStart * rate); i < (int) (burstEnd * rate); ++i)
    {
        const auto v = keyAmplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate);
        if (left)
            key.setSample (0, i, v);
        if (right && channels > 1)
            key.setSample (1, i, v);
    }
    return key;
}

/** The output's level against the input's over a stretch of one channel, in dB. */
double duckDb (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out, int channel, double from, double to)
{
    const int start = (int) (from * rate), count = (int) ((to - from) * rate);
    return juce::Decibels::gainToDecibels (out.getRMSLevel (channel, start, count))
         - juce::Decibels::gainToDecibels (in.getRMSLevel (channel, start, count));
}

/** The reduction the static curve gives a peak of the burst's times share, at the
    settings of `curve`. */
float predictedDuckDb (float share = 1.0f)
{
    sv::SignalSettings settings;
    settings.thresholdDb = -30.0f;
    settings.ratio = 4.0f;
    settings.attackMs = 0.1f;
    return sv::CompKernel::targetFor (juce::Decibels::gainToDecibels (share * keyAmplitude), settings.kernelParams (rate));
}

struct SideChainRender : RenderCli
{
    juce::AudioBuffer<float> input = noise();

    /** The input rendered with the settings of `curve` and then these, keyed from the
        side chain unless it is null. */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>* key, const juce::StringArray& settings)
    {
        writeWav (file ("in.wav"), input, rate, 32);
        auto args = juce::StringArray { path ("in.wav"), path ("out.wav") };
        if (key != nullptr)
        {
            writeWav (file ("key.wav"), *key, rate, 32);
            args.addArray ({ "--sidechain", path ("key.wav") });
        }
        args.addArray (curve);
        args.addArray (settings);
        const auto run = runRenderer (args);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        double outRate = 0.0;
        int bits = 0;
        return readWav (file ("out.wav"), outRate, bits);
    }
};
} // namespace

// Each channel ducks during the burst by what the curve predicts for the key its detector
// hears (its own side-chain channel, and the other's at the link's share), and not at all
// before the burst or after it: against the same render without a side chain, which
// leaves the external detector silent.
TEST_F (SideChainRender, ExternalKeyDucksTheChannelsItReaches)
{
    const auto full = predictedDuckDb(), half = predictedDuckDb (0.5f);
    ASSERT_LT (full, -15.0f);
    ASSERT_GT (half, full + 3.0f);
    const struct
    {
        const char* name;
        bool keyLeft, keyRight;
        const char* link;
        float expectedLeft, expectedRight;
    } cases[] = {
        { "key in both, linked", true, true, "stereoLink=100", full, full },
        { "key in the left, linked", true, false, "stereoLink=100", full, full },
        { "key in the left, unlinked", true, false, "stereoLink=0", full, 0.0f },
        { "key in the right, unlinked", false, true, "stereoLink=0", 0.0f, full },
        { "key in the left, half linked", true, false, "stereoLink=50", full, half },
    };
    const auto unkeyed = render (nullptr, { "--set", "scSource=External" });
    ASSERT_EQ (unkeyed.getNumSamples(), length);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto key = keyBurst (c.keyLeft, c.keyRight);
        const auto out = render (&key, { "--set", "scSource=External", "--set", c.link });
        ASSERT_EQ (out.getNumSamples(), length);
        const float expected[] = { c.expectedLeft, c.expectedRight };
        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_NEAR (duckDb (unkeyed, out, channel, duringFrom, duringTo), expected[channel], 0.25) << channel;
            EXPECT_NEAR (duckDb (unkeyed, out, channel, quietFrom, quietTo), 0.0, 0.01) << channel;
            EXPECT_NEAR (duckDb (unkeyed, out, channel, afterFrom, afterTo), 0.0, 0.01) << channel;
        }
    }
}

// The internal detector renders the same with a side-chain file as without one.
TEST_F (SideChainRender, InternalSourceIgnoresTheFile)
{
    const auto key = keyBurst (true, true);
    const auto keyed = render (&key, { "--set", "threshold=-40" });
    auto args = juce::StringArray { path ("in.wav"), path ("plain.wav") };
    args.addArray (curve);
    args.addArray ({ "--set", "threshold=-40" });
    const auto run = runRenderer (args);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    double outRate = 0.0;
    int bits = 0;
    const auto plain = readWav (file ("plain.wav"), outRate, bits);
    ASSERT_EQ (plain.getNumSamples(), keyed.getNumSamples());
    EXPECT_LT (duckDb (input, plain, 0, quietFrom, quietTo), -1.0) << "the noise itself is compressed";
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < plain.getNumSamples(); ++i)
            ASSERT_EQ (keyed.getSample (channel, i), plain.getSample (channel, i)) << channel << " at " << i;
}

// Listening, the output is the side chain itself, channel by channel, lined up with the
// input, whatever the gains and the mix; a mono key comes out of both channels.
TEST_F (SideChainRender, ListenGivesTheSideChainAtItsLevel)
{
    for (const int keyChannels : { 1, 2 })
    {
        SCOPED_TRACE (keyChannels);
        const auto key = keyBurst (true, false, keyChannels);
        const auto out = render (&key, { "--set", "scSource=External", "--set", "scListen=on", "--set", "outputGain=-12",
                                        "--set", "mixWetDry=0.5", "--set", "osRender=16x" });
        ASSERT_EQ (out.getNumSamples(), length);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (out.getSample (channel, i),
                           i < key.getNumSamples() ? key.getSample (std::min (channel, keyChannels - 1), i) : 0.0f)
                    << channel << " at " << i;
    }
}

// A side chain the renderer cannot use stops the run with one line and no output.
TEST_F (SideChainRender, UnusableFileIsOneLineAndNoOutput)
{
    writeWav (file ("in.wav"), input, rate, 32);
    writeWav (file ("other-rate.wav"), keyBurst (true, true), 44100.0, 32);
    const char damaged[] = "RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00nonsense";
    ASSERT_TRUE (file ("damaged.wav").replaceWithData (damaged, sizeof (damaged) - 1));
    for (const auto* name : { "other-rate.wav", "damaged.wav", "missing.wav" })
    {
        SCOPED_TRACE (name);
        const auto run = runRenderer ({ path ("in.wav"), path ("out.wav"), "--sidechain", path (name) });
        EXPECT_EQ (run.exitCode, 2) << run.output;
        EXPECT_TRUE (run.output.startsWith ("kelvane-render: side chain")) << run.output;
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << "one line: " << run.output;
        EXPECT_FALSE (file ("out.wav").exists());
    }
}
