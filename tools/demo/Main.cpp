// kelvane-demo-clip: writes the synthesised demo groove that the install renders, or one
// of the other signals the factory presets were set by.
#include "BassClip.h"
#include "DemoClip.h"
#include "MixClip.h"
#include "VoiceClip.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace
{
// Pairs a command-line name with the function that renders it.
struct Signal
{
    const char* name;
    juce::AudioBuffer<float> (*render) (double sampleRate, double seconds);
};

constexpr Signal signals[] = { { "groove", demo::DemoClip::render },
                               { "voice", demo::VoiceClip::render },
                               { "bass", demo::BassClip::render },
                               { "mix", demo::MixClip::render } };
} // namespace

int main (int argc, char* argv[])
{
    // Accepts the output path, then an optional length in seconds and an optional signal name. Any
    // other argument count is a usage error with exit status 2.
    if (argc < 2 || argc > 4)
    {
        std::cerr << "usage: kelvane-demo-clip OUT.wav [seconds] [groove|voice|bass|mix]" << std::endl;
        return 2;
    }
    const double seconds = argc >= 3 ? juce::String (argv[2]).getDoubleValue() : 8.0;
    // The negated form also rejects NaN. Text that is not a number reads as 0 and is rejected too.
    if (! (seconds > 0.0 && seconds <= 600.0))
    {
        std::cerr << "kelvane-demo-clip: seconds must be between 0 and 600" << std::endl;
        return 2;
    }
    const juce::String kind = argc == 4 ? argv[3] : "groove";
    // The name must match exactly. Without a third argument it is "groove".
    const auto* signal = std::find_if (std::begin (signals), std::end (signals), [&] (const Signal& s) { return kind == s.name; });
    if (signal == std::end (signals))
    {
        std::cerr << "kelvane-demo-clip: the signal is groove, voice, bass or mix, not \"" << kind << "\"" << std::endl;
        return 2;
    }

    constexpr double rate = 48000.0;
    const auto clip = signal->render (rate, seconds);
    // A relative output path resolves against the current directory.
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    // The WAV is written to a hidden temporary file beside the target and then moved over it, so a
    // failed write leaves an existing target as it was.
    juce::TemporaryFile partial (target, juce::TemporaryFile::useHiddenFile);
    {
        auto stream = std::make_unique<juce::FileOutputStream> (partial.getFile());
        std::unique_ptr<juce::AudioFormatWriter> writer;
        if (stream->openedOk())
            writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), rate, 2, 24, {}, 0));
        if (writer == nullptr)
        {
            std::cerr << "kelvane-demo-clip: cannot write " << target.getFullPathName() << std::endl;
            return 1;
        }
        // A writer that was created owns the stream from then on, so the unique_ptr lets go of it.
        // On failure the unique_ptr still deletes the stream.
        stream.release();
        writer->writeFromAudioSampleBuffer (clip, 0, clip.getNumSamples());
    }
    // The writer's block has ended, so the file has been completed and closed before it replaces
    // the target. Write failures exit with status 1.
    if (! partial.overwriteTargetFileWithTemporary())
    {
        std::cerr << "kelvane-demo-clip: cannot write " << target.getFullPathName() << std::endl;
        return 1;
    }
    return 0;
}
