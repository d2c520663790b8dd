#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The built plug-in as a host finds it on disk: a VST3 bundle or an LV2 bundle,
    loaded through the framework's own hosting code. Message thread only. */
class PluginSource
{
public:
    /** formatName is "VST3" or "LV2"; bundle is the .vst3 or .lv2 folder. */
    PluginSource (const juce::String& formatName, const juce::File& bundle);

    /** Empty when the plug-in was found, otherwise why not. */
    const juce::String& getError() const noexcept { return error; }
    bool isLv2() const noexcept { return lv2; }
    const juce::String& getFormatName() const noexcept { return formatName; }

    /** A new instance, or nullptr with the reason in failure. */
    std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate, int blockSize, juce::String& failure) const;

private:
    juce::String formatName, error;
    bool lv2 = false;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
};

/** The instance's parameter whose display name is name, or nullptr. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name);
