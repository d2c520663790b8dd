/*
 * Lists the factory presets and turns a preset name into the processor's program number. Both walk
 * sv::factoryPresets in order, so the listing's order matches the program numbers.
 */
#include "PresetList.h"
#include "CliError.h"
#include "params/FactoryPresets.h"

namespace render
{

juce::String PresetList::table()
{
    // The name column is as wide as the longest name plus two spaces.
    int width = 0;
    for (const auto& preset : sv::factoryPresets)
        width = std::max (width, juce::String (preset.name).length());
    juce::String text;
    for (const auto& preset : sv::factoryPresets)
        text << juce::String (preset.name).paddedRight (' ', width + 2) << preset.manual << "\n";
    return text;
}

int PresetList::programFor (const juce::String& name)
{
    juce::StringArray names;
    for (int i = 0; i < sv::numFactoryPresets; ++i)
    {
        if (name.trim().equalsIgnoreCase (sv::factoryPresets[i].name))
            return i + 1; // program 0 is the defaults
        // The quoted names are gathered only for the error message; a match returns before it is
        // used.
        names.add (juce::String ("\"") + sv::factoryPresets[i].name + "\"");
    }
    throw usageError (("unknown preset \"" + name + "\"; the presets are " + names.joinIntoString (", ")).toStdString());
}

} // namespace render
