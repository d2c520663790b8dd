#pragma once

#include "ControlPortInfo.h"
#include "Lv2PortLayout.h"
#include "Lv2Variant.h"

#include <vector>

namespace sv
{

/** The bundle's description in Turtle: manifest.ttl names the plug-ins and the editor,
    dsp.ttl describes each plug-in's ports, ui.ttl the editor's needs. Written at build
    time from the processor's own parameters. */
class Lv2Turtle
{
public:
    Lv2Turtle (std::vector<ControlPortInfo> controls, juce::String binaryFileName);

    juce::String manifest() const;
    juce::String plugins() const;
    juce::String ui() const;

    /** The audio buses: each a port group, a port per channel. */
    enum class Bus
    {
        input,
        output,
        sideChain
    };

    /** Writes the three files into the bundle folder; false with a message if one fails. */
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
