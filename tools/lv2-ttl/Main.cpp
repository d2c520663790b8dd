// kelvane-lv2-ttl BUNDLE BINARY: writes the LV2 bundle's description (manifest.ttl,
// dsp.ttl, ui.ttl) into BUNDLE from the processor's own parameters, for the plug-in
// binary named BINARY inside it. Run by the build after linking the binary.
#include "PluginProcessor.h"
#include "lv2/Lv2Turtle.h"

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: kelvane-lv2-ttl BUNDLE BINARY\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    std::vector<sv::ControlPortInfo> controls;
    {
        VcaProcessor processor;
        for (auto* parameter : processor.getParameters())
            controls.push_back (sv::ControlPortInfo::describe (*dynamic_cast<juce::RangedAudioParameter*> (parameter)));
    }

    juce::String error;
    if (! sv::Lv2Turtle (std::move (controls), argv[2]).writeInto (juce::File (argv[1]), error))
    {
        std::cerr << "kelvane-lv2-ttl: " << error << "\n";
        return 1;
    }
    return 0;
}
