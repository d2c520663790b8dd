// kelvane-demo-clip: writes the synthesised demo groove that the install renders.
#include "DemoClip.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 2 && argc != 3)
    {
        std::cerr << "usage: kelvane-demo-clip OUT.wav [seconds]" << std::endl;
        return 2;
    }
    const double seconds = argc == 3 ? juce::String (argv[2]).getDoubleValue() : 8.0;
    if (! (seconds > 0.0 && seconds <= 600.0))
    {
        std::cerr << "kelvane-demo-clip: seconds must be between 0 and 600" << std::endl;
        return 2;
    }

    constexpr double rate = 48000.0;
    const auto clip = demo::DemoClip::render (rate, seconds);
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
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
        stream.release();
        writer->writeFromAudioSampleBuffer (clip, 0, clip.getNumSamples());
    }
    if (! partial.overwriteTargetFileWithTemporary())
    {
        std::cerr << "kelvane-demo-clip: cannot write " << target.getFullPathName() << std::endl;
        return 1;
    }
    return 0;
}
