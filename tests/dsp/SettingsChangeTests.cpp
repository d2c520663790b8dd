#include "ProcessorFixture.h"

#include <cmath>

namespace
{
/** What a case sets before and after the change; oversampling indices by position. */
struct Settings
{
    float attackMs = 5.0f, releaseMs = 200.0f;
    bool autoRelease = false, offline = false;
    int osLive = 2, osRender = 4;
};

struct ChangeCase
{
    const char* name;
    double rate;
    Settings before, after;
};

void apply (VcaProcessor& p, const Settings& s)
{
    test::setParam (p, "attack", s.attackMs);
    test::setParam (p, "release", s.releaseMs);
    test::setParam (p, "releaseAuto", s.autoRelease ? 1.0f : 0.0f);
    test::setParam (p, "osLive", (float) s.osLive);
    test::setParam (p, "osRender", (float) s.osRender);
    p.setNonRealtime (s.offline);
}

Settings with (Settings s, void (*change) (Settings&))
{
    change (s);
    return s;
}

const Settings live;
const Settings render = with (live, [] (Settings& s) { s.offline = true; });

const ChangeCase changeCases[] = {
    { "slowerAttack", 48000.0, live, with (live, [] (Settings& s) { s.attackMs = 40.0f; }) },
    { "fasterAttack", 48000.0, with (live, [] (Settings& s) { s.attackMs = 40.0f; }), live },
    { "slowerRelease", 48000.0, live, with (live, [] (Settings& s) { s.releaseMs = 1500.0f; }) },
    { "fasterRelease", 48000.0, with (live, [] (Settings& s) { s.releaseMs = 1500.0f; }), live },
    { "autoReleaseOn", 48000.0, live, with (live, [] (Settings& s) { s.autoRelease = true; }) },
    { "autoReleaseOff", 44100.0, with (live, [] (Settings& s) { s.autoRelease = true; }), live },
    { "liveToRender4xTo16x", 48000.0, live, render },
    { "renderToLive16xTo4x", 96000.0, render, live },
    { "liveToRenderOffTo128x", 48000.0, with (live, [] (Settings& s) { s.osLive = 0; s.osRender = 7; }),
      with (render, [] (Settings& s) { s.osLive = 0; s.osRender = 7; }) },
    { "liveToRender16xToOff", 44100.0, with (live, [] (Settings& s) { s.osLive = 4; s.osRender = 0; }),
      with (render, [] (Settings& s) { s.osLive = 4; s.osRender = 0; }) },
    { "liveToRender2xTo64x", 48000.0, with (live, [] (Settings& s) { s.osLive = 1; s.osRender = 6; }),
      with (render, [] (Settings& s) { s.osLive = 1; s.osRender = 6; }) },
    { "renderOffTo128x", 48000.0, with (render, [] (Settings& s) { s.osRender = 0; }),
      with (render, [] (Settings& s) { s.osRender = 7; }) },
    { "render128xToOff", 48000.0, with (render, [] (Settings& s) { s.osRender = 7; }),
      with (render, [] (Settings& s) { s.osRender = 0; }) },
};

void PrintTo (const ChangeCase& c, std::ostream* out) { *out << c.name; }

constexpr int blockSize = 512;
// The compressor's own memory (a 40 ms attack, a 1.5 s release) lets the difference of
// the earlier settings fade below -100 dB within 0.6 s, and to nothing within a second.
constexpr double changeSeconds = 0.3, settledSeconds = 0.6, identicalFromSeconds = 1.5, lengthSeconds = 2.5;

/** A programme well above the threshold that moves, so attack and release both act: a
    low tone under a higher one whose level swells and falls. */
juce::AudioBuffer<float> programme (double rate)
{
    const int n = (int) (rate * lengthSeconds);
    juce::AudioBuffer<float> b (2, n);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate, twoPi = juce::MathConstants<double>::twoPi;
        const double swell = 0.5 + 0.5 * std::sin (twoPi * 7.0 * t);
        const double x = 0.05 * std::sin (twoPi * 110.0 * t) + 0.08 * swell * std::sin (twoPi * 1300.0 * t);
        b.setSample (0, i, (float) x);
        b.setSample (1, i, (float) (0.8 * x));
    }
    return b;
}

/** Renders the programme with one set of settings, switching to another at changeSeconds
    when then is given, in blocks as a host plays them. */
juce::AudioBuffer<float> renderWith (double rate, const Settings& first, const Settings* then)
{
    VcaProcessor p;
    test::setParam (p, "threshold", -40.0f);
    apply (p, first);
    p.setRateAndBufferSizeDetails (rate, blockSize);
    p.prepareToPlay (rate, blockSize);

    auto audio = programme (rate);
    juce::MidiBuffer midi;
    const int changeAt = (int) (rate * changeSeconds);
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        if (then != nullptr && start >= changeAt && start - blockSize < changeAt)
            apply (p, *then);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start,
                                        std::min (blockSize, audio.getNumSamples() - start));
        p.processBlock (block, midi);
    }
    EXPECT_EQ (p.guardTrips.load(), 0);
    return audio;
}

class SettingsChange : public ::testing::TestWithParam<ChangeCase>
{
};
} // namespace

// After a change of settings the processor must sound as if it had started with the new
// ones, once the coefficient glide and the compressor's memory have passed; a glide that
// stops short of its target would leave a difference standing for good.
TEST_P (SettingsChange, SoundsLikeAFreshStartWithTheNewSettingsSoonAfter)
{
    const auto& c = GetParam();
    const auto changed = renderWith (c.rate, c.before, &c.after);
    const auto fresh = renderWith (c.rate, c.after, nullptr);

    const int from = (int) (c.rate * (changeSeconds + settledSeconds)) + blockSize;
    double signal = 0.0, residual = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = from; i < fresh.getNumSamples(); ++i)
        {
            const double d = (double) changed.getSample (ch, i) - fresh.getSample (ch, i);
            signal += (double) fresh.getSample (ch, i) * fresh.getSample (ch, i);
            residual += d * d;
        }
    ASSERT_GT (signal, 0.0);
    EXPECT_LT (10.0 * std::log10 (residual / signal + 1e-30), -100.0);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = (int) (c.rate * identicalFromSeconds); i < fresh.getNumSamples(); ++i)
            ASSERT_EQ (changed.getSample (ch, i), fresh.getSample (ch, i)) << "channel " << ch << ", sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Table, SettingsChange, ::testing::ValuesIn (changeCases),
                          [] (const ::testing::TestParamInfo<ChangeCase>& c) { return std::string (c.param.name); });
