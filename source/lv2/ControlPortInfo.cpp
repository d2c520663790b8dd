/*
 * Turns one parameter table row into what an LV2 control input port needs. The range and default
 * are copied as they are, and the row's kind then decides the extra detail: labels for a choice,
 * nothing more for a toggle, and a units term and log flag for a number. unitFor finds the units
 * term by matching the row's unit text exactly.
 */
#include "ControlPortInfo.h"

namespace sv
{
namespace
{
/** The units: term for a parameter's unit; a number without one is a plain
    coefficient (the wet share). */
juce::String unitFor (const juce::String& unit)
{
    static const std::pair<const char*, const char*> units[] { { "dB", "db" }, { "ms", "ms" }, { "Hz", "hz" }, { "%", "pc" }, { "", "coef" } };
    for (const auto& [parameterUnit, lv2Unit] : units)
        if (unit == parameterUnit)
            return lv2Unit;
    // Any unit not in the table gets an empty term, so the port has no unit at all. An empty unit
    // is different: it matches the last pair and becomes "coef".
    return {};
}
} // namespace

ControlPortInfo ControlPortInfo::describe (const ParameterSpec& row)
{
    ControlPortInfo info;
    info.symbol = row.id;
    info.name = row.name;
    info.minimum = row.minimum;
    info.maximum = row.maximum;
    info.defaultValue = row.defaultValue;

    switch (row.kind)
    {
        case ParameterSpec::Kind::choice:
            info.kind = Kind::choice;
            for (int i = 0; i < row.choices.size; ++i)
                info.labels.add (row.choices.names[i]);
            break;
        case ParameterSpec::Kind::toggle:
            info.kind = Kind::toggle;
            break;
        case ParameterSpec::Kind::number:
            info.unit = unitFor (row.unit);
            // Number rows keep the default Kind::continuous.
            info.logarithmic = row.scale == ParameterSpec::Scale::geometric;
            break;
    }
    return info;
}

} // namespace sv
