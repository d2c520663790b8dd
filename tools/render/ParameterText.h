#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace render
{

/** Sets the processor's parameters from "id=value" text in each parameter's own terms:
    a number in the parameter's unit, a choice by its listed text ("8", "32x", "Mild",
    "-24" or "-24 dBFS"), never by position, and a switch by on or off. */
class ParameterText
{
public:
    explicit ParameterText (juce::AudioProcessorValueTreeState& state) : parameters (state) {}

    /** Throws CliError (usage) naming the parameter and what was wrong with the text. */
    void apply (const juce::String& assignment) const;

    /** The ids, in the host's order, for messages. */
    juce::String listIds() const;

private:
    juce::AudioProcessorValueTreeState& parameters;

    static float numberFor (const juce::RangedAudioParameter&, const juce::String& id, const juce::String& text);
    static float choiceFor (const juce::AudioParameterChoice&, const juce::String& id, const juce::String& text);
    static float switchFor (const juce::String& id, const juce::String& text);
};

} // namespace render
