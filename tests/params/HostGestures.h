#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace test
{
/** The change gestures a processor reports to its host: the index of each parameter whose
    gesture began and ended, in order. */
struct HostGestures : juce::AudioProcessorListener
{
    std::vector<int> begun, ended;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begun.push_back (index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ended.push_back (index); }
};
} // namespace test
