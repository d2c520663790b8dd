// The processor's output for a short programme, kept in tests/dsp/reference: any change
// of the signal path that changes the sound shows here, sample for sample. The vector
// kernels give the same bits on every instruction set, so one file serves every machine
// of the toolchain the project builds with. After a change of sound made on purpose,
// rewrite the file with KELVANE_WRITE_REFERENCE=1 and say why in the commit.
#include "ProcessorFixture.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace
{
constexpr int programmeSamples = 2048;
const char* const referencePath = KELVANE_TEST_DATA "/reference/signal-path.f32";

struct RenderCase
{
    const char* name;
    int channels;
    double rate;
    bool offline;
    int osIndex; // of "osLive" when live, of "osRender" offline
    int blockSize;
    std::vector<std::pair<const char*, float>> settings;
};

// A compressor working hard on the short programme, so every stage leaves its mark.
const std::vector<std::pair<const char*, float>> hard { { "threshold", -30.0f }, { "attack", 1.0f },
                                                        { "release", 60.0f }, { "ratio", 3.0f } };

std::vector<RenderCase> renderCases()
{
    auto with = [] (std::vector<std::pair<const char*, float>> extra) {
        auto s = hard;
        s.insert (s.end(), extra.begin(), extra.end());
        return s;
    };
    return {
        { "stereo 48k live Off", 2, 48000.0, false, 0, 512, hard },
        { "stereo 48k live 4x", 2, 48000.0, false, 2, 512, hard },
        { "stereo 48k live 16x, gains", 2, 48000.0, false, 4, 333, with ({ { "inputGain", 4.0f }, { "outputGain", -2.0f } }) },
        { "mono 44.1k live 2x, mix", 1, 44100.0, false, 1, 61, with ({ { "mixWetDry", 0.6f } }) },
        { "stereo 44.1k render 8x, side chain, auto release", 2, 44100.0, true, 3, 1000,
          with ({ { "scHpFreq", 120.0f }, { "releaseAuto", 1.0f } }) },
        { "mono 96k render 32x", 1, 96000.0, true, 5, 2048, hard },
        { "stereo 48k render 128x, mix", 2, 48000.0, true, 7, 256, with ({ { "mixWetDry", 0.8f } }) },
    };
}

/** Decaying bursts of two tones with a little noise from a fixed generator: transients
    for the detector, tones for the oversampling filters. */
juce::AudioBuffer<float> programme (int channels, double rate)
{
    juce::AudioBuffer<float> audio (channels, programmeSamples);
    std::uint32_t seed = 12345u;
    for (int i = 0; i < programmeSamples; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const float noise = (float) (seed >> 8) / (float) (1u << 24) - 0.5f;
        const double t = i / rate, sinceBurst = (i % 700) / rate;
        const double envelope = std::exp (-sinceBurst * 40.0);
        for (int c = 0; c < channels; ++c)
        {
            const double tone = std::sin (2.0 * M_PI * (180.0 + 70.0 * c) * t) + 0.5 * std::sin (2.0 * M_PI * 3100.0 * t);
            audio.setSample (c, i, (float) (0.6 * envelope * tone) + 0.02f * noise);
        }
    }
    return audio;
}

juce::AudioBuffer<float> render (const RenderCase& c)
{
    VcaProcessor processor;
    EXPECT_TRUE (test::setChannels (processor, c.channels));
    processor.setNonRealtime (c.offline);
    test::setParam (processor, c.offline ? "osRender" : "osLive", (float) c.osIndex);
    for (const auto& [id, value] : c.settings)
        test::setParam (processor, id, value);
    processor.prepareToPlay (c.rate, c.blockSize);

    auto audio = programme (c.channels, c.rate);
    test::renderBlocks (processor, audio, c.blockSize);
    return audio;
}
} // namespace

TEST (ReferenceRender, EveryCaseSoundsAsTheStoredRender)
{
    const auto cases = renderCases();
    std::vector<float> rendered;
    for (const auto& c : cases)
    {
        const auto audio = render (c);
        for (int ch = 0; ch < c.channels; ++ch)
            rendered.insert (rendered.end(), audio.getReadPointer (ch), audio.getReadPointer (ch) + programmeSamples);
    }

    if (std::getenv ("KELVANE_WRITE_REFERENCE") != nullptr)
    {
        std::ofstream out (referencePath, std::ios::binary);
        out.write (reinterpret_cast<const char*> (rendered.data()), (std::streamsize) (rendered.size() * sizeof (float)));
        GTEST_SKIP() << "wrote " << referencePath;
    }

    std::vector<float> stored (rendered.size());
    std::ifstream in (referencePath, std::ios::binary);
    ASSERT_TRUE (in.read (reinterpret_cast<char*> (stored.data()), (std::streamsize) (stored.size() * sizeof (float))))
        << referencePath << " holds fewer samples than the cases render";
    ASSERT_EQ (in.peek(), std::char_traits<char>::eof()) << referencePath << " holds more samples than the cases render";

    size_t offset = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int differing = 0;
        float largest = 0.0f;
        for (size_t i = offset; i < offset + (size_t) (c.channels * programmeSamples); ++i)
            if (rendered[i] != stored[i])
            {
                ++differing;
                largest = std::max (largest, std::abs (rendered[i] - stored[i]));
            }
        EXPECT_EQ (differing, 0) << "largest difference " << largest;
        offset += (size_t) (c.channels * programmeSamples);
    }
}
