/*
 * Builds the --list text from the processor's own parameter objects: table() walks the ranged
 * parameters, asks accepted() and defaultText() for each row's range and default, then pads every
 * column but the last to a shared width. accepted() and defaultText() test choice, then bool, then
 * ranged; the order matters because choice and bool parameters are ranged parameters too, and
 * would otherwise be shown as bare numeric ranges.
 */
#include "ParameterList.h"

namespace render
{
namespace
{
juce::String number (float value)
{
    return juce::String (value);
}

// Always leaves at least one space, even when the text is as wide as the width or wider; "ratio"
// (5 characters) at width 8 gets three spaces.
juce::String padded (const juce::String& text, int width)
{
    return text + juce::String::repeatedString (" ", std::max (1, width - text.length()));
}
} // namespace

juce::String ParameterList::accepted (const juce::AudioProcessorParameter& parameter)
{
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return "one of " + choice->choices.joinIntoString (", ");
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return "on or off";
    if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&parameter))
    {
        const auto& range = ranged->getNormalisableRange();
        // The range's ends in plain units, the terms --set compares against.
        return number (range.start) + " to " + number (range.end);
    }
    // A parameter of none of these kinds gets an empty cell.
    return {};
}

juce::String ParameterList::defaultText (const juce::AudioProcessorParameter& parameter)
{
    const auto normalised = parameter.getDefaultValue();
    // The normalised default is mapped back to an index: with five choices and a default of 0.5,
    // convertFrom0to1 gives 2, so the third choice's text; roundToInt absorbs float drift.
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return choice->choices[juce::roundToInt (choice->convertFrom0to1 (normalised))];
    // A switch counts as on from the normalised midpoint up.
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return normalised >= 0.5f ? "on" : "off";
    if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&parameter))
        return number (ranged->convertFrom0to1 (normalised));
    return {};
}

juce::String ParameterList::table (const juce::AudioProcessor& processor)
{
    struct Row
    {
        juce::String id, name, values, unit, byDefault;
    };
    // The header is the first row, so it counts towards the column widths like any data row.
    std::vector<Row> rows { { "id", "name", "values", "unit", "default" } };
    // Only parameters that cast to RangedAudioParameter get a row.
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            rows.push_back ({ withId->getParameterID(), withId->getName (64), accepted (*withId), withId->getLabel(),
                              defaultText (*withId) });

    // Widths for the first four columns only; the default column ends each line and needs none.
    // Each width is the longest entry plus two, so columns are at least two spaces apart.
    int widths[4] = {};
    for (const auto& r : rows)
    {
        // Inside this loop the array's name hides the padded() function; the output loop below
        // uses the function.
        const juce::String* padded[] = { &r.id, &r.name, &r.values, &r.unit };
        for (int i = 0; i < 4; ++i)
            widths[i] = std::max (widths[i], padded[i]->length() + 2);
    }

    juce::String out;
    for (const auto& r : rows)
        out << padded (r.id, widths[0]) << padded (r.name, widths[1]) << padded (r.values, widths[2])
            << padded (r.unit, widths[3]) << r.byDefault << "\n";
    return out;
}

} // namespace render
