#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VcaProcessor;

/** The plug-in window: a fixed 1024 x 512 surface that hosts the control page. */
class WebUiEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int width = 1024, height = 512;

    explicit WebUiEditor (VcaProcessor&);
    ~WebUiEditor() override;

    void paint (juce::Graphics&) override;

private:
    VcaProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebUiEditor)
};
