#pragma once

#include "ControlPortInfo.h"
#include "Lv2PortLayout.h"
#include "Lv2Variant.h"

#include <vector>

namespace sv
{

struct FactoryPreset;

/** The bundle's description in Turtle: manifest.ttl names the plug-ins, the editor and
    the factory presets, dsp.ttl describes each plug-in's ports, presets.ttl each preset's
    port values, ui.ttl the editor's needs. Written at build time from the parameter
    table and the factory presets. */
class Lv2Turtle
{
public:
    Lv2Turtle (std::vector<ControlPortInfo> controls, juce::String binaryFileName);

    juce::String manifest() const;
    juce::String plugins() const;
    juce::String presets() const;
    juce::String ui() const;

    /** A factory preset's URI: the plug-in's, then "/preset/" and its name in lower case
        with dashes ("Mix Bus 1-2 dB": ".../preset/mix-bus-1-2-db"). */
    static juce::String presetUri (const FactoryPreset& preset);

    /** The audio buses: each a port group, a port per channel. */
    enum class Bus
    {
        input,
        output,
        sideChain
    };

    /** Writes the four files into the bundle folder; false with a message if one fails. */
    bool writeInto (const juce::File& bundle, juce::String& error) const;

private:
    std::vector<ControlPortInfo> controls;
    juce::String binary;

    juce::String plugin (const Lv2Variant& variant) const;
    static juce::String controlPort (uint32_t index, const ControlPortInfo& info);
    static juce::String busGroups (const Lv2Variant& variant);
    static juce::String audioPort (const Lv2Variant& variant, uint32_t index, Bus bus, int channel);
};

} // namespace sv
