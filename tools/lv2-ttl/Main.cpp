// kelvane-lv2-ttl BUNDLE BINARY: writes the LV2 bundle's description (manifest.ttl,
// dsp.ttl, presets.ttl, ui.ttl) into BUNDLE from the parameter table and the factory
// presets, for the plug-in binary named BINARY inside it. Run by the build after linking the binary.
#include "lv2/Lv2Turtle.h"

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: kelvane-lv2-ttl BUNDLE BINARY\n";
        return 2;
    }

    std::vector<sv::ControlPortInfo> controls;
    for (const auto& row : sv::parameterTable)
        controls.push_back (sv::ControlPortInfo::describe (row));

    juce::String error;
    if (! sv::Lv2Turtle (std::move (controls), argv[2]).writeInto (juce::File (argv[1]), error))
    {
        std::cerr << "kelvane-lv2-ttl: " << error << "\n";
        return 1;
    }
    return 0;
}
