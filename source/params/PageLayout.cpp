/*
 * Builds, as text, the page's parameter layout and its program menu from the parameter table and
 * the factory presets. pageLayoutJson walks parameterTable in row order and writes one object per
 * id, with numbers in their shortest round-trip form and strings quoted without escaping. Choice
 * rows add their names, the ASSIST depth adds its targets and the threshold adds the knee width.
 * programNamesJson puts "Default" first, then each preset's name in table order.
 */
#include "PageLayout.h"

#include "FactoryPresets.h"
#include "ParameterSpec.h"

#include <charconv>

namespace sv
{
namespace
{
// The shortest decimal that reads back as the same float: 0.1f is "0.1", not 0.100000001.
std::string shortestNumber (float value)
{
    char text[32];
    // Without a format argument, to_chars writes the shortest form that reads back exactly, and 32
    // characters hold any float written that way.
    const auto end = std::to_chars (text, text + sizeof (text), value).ptr;
    return { text, end };
}

// Ids, keys, choice and preset names are plain ASCII without quotes or backslashes.
std::string quoted (const char* text) { return std::string ("\"") + text + "\""; }

// The page calls a toggle a "switch"; number breaks out to the shared return below.
const char* kindName (ParameterSpec::Kind kind)
{
    switch (kind)
    {
        case ParameterSpec::Kind::toggle: return "switch";
        case ParameterSpec::Kind::choice: return "choice";
        case ParameterSpec::Kind::number: break;
    }
    return "number";
}

std::string choicesOf (const ParameterSpec& row)
{
    std::string list;
    for (int i = 0; i < row.choices.size; ++i)
        list += (i > 0 ? "," : "") + quoted (row.choices.names[i]);
    return "[" + list + "]";
}

} // namespace

std::string pageLayoutJson()
{
    std::string json = "{";
    for (const auto& row : parameterTable)
    {
        // Puts a comma before every row but the first, found by comparing addresses.
        if (&row != &parameterTable[0])
            json += ",";
        json += quoted (row.id) + ":{\"min\":" + shortestNumber (row.minimum) + ",\"max\":" + shortestNumber (row.maximum)
              + ",\"step\":" + shortestNumber (row.step) + ",\"def\":" + shortestNumber (row.defaultValue)
              + ",\"scale\":" + quoted (row.scale == ParameterSpec::Scale::geometric ? "log" : "linear")
              + ",\"kind\":" + quoted (kindName (row.kind)) + ",\"bind\":" + quoted (row.bind);
        // Only choice rows carry names; the extra keys after this are tied to one parameter each.
        if (row.kind == ParameterSpec::Kind::choice)
            json += ",\"choices\":" + choicesOf (row);
        if (row.param == Param::assistDepth)
            json += ",\"targets\":" + jsonList (parameterChoices::assistDepthTargetsDb);
        if (row.param == Param::threshold)
            json += ",\"knee\":" + shortestNumber (kneeWidthDb);
        json += "}";
    }
    return json + "}";
}

std::string programNamesJson()
{
    std::string list = quoted (defaultProgramName);
    for (const auto& preset : factoryPresets)
        list += "," + quoted (preset.name);
    return "[" + list + "]";
}
} // namespace sv
