#include "ControlPortInfo.h"

#include <cmath>

namespace sv
{
namespace
{
/** The units: term for a parameter's label; a continuous parameter without one is a
    plain coefficient (the wet share). */
juce::String unitFor (const juce::String& label)
{
    static const std::pair<const char*, const char*> units[] { { "dB", "db" }, { "ms", "ms" }, { "Hz", "hz" }, { "", "coef" } };
    for (const auto& [parameterLabel, lv2Unit] : units)
        if (label == parameterLabel)
            return lv2Unit;
    return {};
}

bool mapsGeometrically (const juce::NormalisableRange<float>& range)
{
    constexpr float tolerance = 1.0e-4f;
    if (range.start <= 0.0f)
        return false;
    const float geometricMiddle = std::sqrt (range.start * range.end);
    return std::abs (range.convertFrom0to1 (0.5f) - geometricMiddle) <= tolerance * geometricMiddle;
}
} // namespace

ControlPortInfo ControlPortInfo::describe (const juce::RangedAudioParameter& parameter)
{
    ControlPortInfo info;
    info.symbol = parameter.getParameterID();
    info.name = parameter.getName (1024);
    const auto& range = parameter.getNormalisableRange();
    info.minimum = range.start;
    info.maximum = range.end;
    info.defaultValue = parameter.convertFrom0to1 (parameter.getDefaultValue());

    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        info.kind = Kind::choice;
        info.labels = choice->choices;
    }
    else if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        info.kind = Kind::toggle;
    }
    else
    {
        info.unit = unitFor (parameter.getLabel());
        info.logarithmic = mapsGeometrically (range);
    }
    return info;
}

} // namespace sv
