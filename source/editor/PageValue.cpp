#include "PageValue.h"

#include <charconv>
#include <cmath>

namespace sv
{
namespace
{
using Form = ParameterSpec::PageForm;

juce::String word (bool value) { return value ? "true" : "false"; }

juce::String quoted (const juce::String& text)
{
    return "'" + text.replace ("\\", "\\\\").replace ("'", "\\'") + "'";
}

/** The choice a raw value selects, or null. */
const char* choiceName (const ParameterSpec& row, float raw)
{
    if (! std::isfinite (raw))
        return nullptr;
    const auto i = juce::roundToInt (raw);
    return juce::isPositiveAndBelow (i, row.choices.size) ? row.choices.names[i] : nullptr;
}

juce::String nameOf (const ParameterSpec& row, float raw)
{
    const auto* name = choiceName (row, raw);
    return name != nullptr ? juce::String (name) : juce::String();
}

/** The page writes oversampling factors with a multiplication sign: "4x" -> "4×". */
juce::String factorLabel (const juce::String& choice)
{
    return choice.replace ("x", juce::String::charToString (0x00d7));
}

/** The depth's digits clamp to its indices; words starting MIL/AGG pick the ends,
    anything else is the middle. */
int depthIndexFor (const juce::var& value, int count)
{
    const auto text = value.toString().trim();
    if (text.isNotEmpty() && text.containsOnly ("0123456789"))
    {
        // Any number of digits: more than two significant ones is above the last anyway.
        const auto significant = text.trimCharactersAtStart ("0");
        return significant.length() > 2 ? count - 1 : juce::jlimit (0, count - 1, significant.getIntValue());
    }
    if (text.startsWithIgnoreCase ("MIL"))
        return 0;
    if (text.startsWithIgnoreCase ("AGG"))
        return count - 1;
    return count / 2;
}

template <typename Match>
std::optional<float> indexOf (const ParameterSpec& row, Match matches)
{
    for (int i = 0; i < row.choices.size; ++i)
        if (matches (row.choices.names[i]))
            return (float) i;
    return std::nullopt;
}
} // namespace

// Scaling in long double is exact for the few decimals used; the framework's own
// conversion would round exact ties to even (4.25 would read 4.2).
juce::String PageValue::fixed (double value, int decimals)
{
    const auto scale = (long long) std::pow (10.0, decimals);
    // Far beyond any value the page shows; keeps the rounding inside a long long.
    constexpr double largest = 1.0e12;
    const long long units = std::isfinite (value) ? std::llround ((long double) juce::jlimit (-largest, largest, value) * (long double) scale) : 0;
    const long long magnitude = units < 0 ? -units : units;
    const auto whole = (units < 0 ? "-" : "") + juce::String (magnitude / scale);
    return decimals > 0 ? whole + "." + juce::String (magnitude % scale).paddedLeft ('0', decimals) : whole;
}

double PageValue::numberIn (const juce::var& value)
{
    // Text is read here: the framework's own text reading overflows on long digit runs
    // and long exponents.
    if (! value.isString())
        return (double) value;
    const auto text = value.toString().trimStart().toStdString();
    const auto* start = text.data() + (text.rfind ('+', 0) == 0 ? 1 : 0);
    double number = 0.0;
    std::from_chars (start, text.data() + text.size(), number); // leaves 0 for no number or one out of range
    return number;
}

bool PageValue::isOn (const juce::var& value)
{
    if (! value.isString())
        return (bool) value;
    const auto text = value.toString().trim();
    return text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes") || numberIn (value) != 0.0;
}

juce::String PageValue::literal (const ParameterSpec& row, float raw)
{
    switch (row.page)
    {
        case Form::number:
        case Form::releaseTime: return fixed (raw, row.decimals);
        case Form::autoSwitch: return "'AUTO'";
        case Form::choiceName: return quoted (nameOf (row, raw));
        case Form::factor: return quoted (factorLabel (nameOf (row, raw)));
        case Form::sharedSwitch:
        case Form::onOff: return word (raw > 0.5f);
        case Form::wholeDb: return juce::String (nameOf (row, raw).getIntValue());
        case Form::depthIndex: return juce::String (std::isfinite (raw) ? (int) raw : 0);
    }
    return {};
}

std::optional<float> PageValue::plainFor (const ParameterSpec& row, const juce::var& value)
{
    const auto isAuto = value.toString().equalsIgnoreCase ("AUTO");
    switch (row.page)
    {
        case Form::releaseTime:
            if (isAuto)
                return std::nullopt;
            [[fallthrough]];
        case Form::number:
        {
            const auto number = (float) numberIn (value);
            return juce::jlimit (row.minimum, row.maximum, std::isfinite (number) ? number : 0.0f);
        }
        case Form::autoSwitch: return isAuto ? 1.0f : 0.0f;
        case Form::sharedSwitch:
        case Form::onOff: return isOn (value) ? 1.0f : 0.0f;
        case Form::factor: return std::nullopt; // picked through the shared choice (OsChoiceSync)
        case Form::choiceName:
        {
            const auto text = value.toString();
            return indexOf (row, [&text] (const char* name) { return text == name; });
        }
        case Form::wholeDb:
        {
            const double wanted = std::trunc (numberIn (value)); // the page's whole dB; NaN matches none
            return indexOf (row, [wanted] (const char* name) { return juce::String (name).getIntValue() == wanted; });
        }
        case Form::depthIndex: return (float) depthIndexFor (value, row.choices.size);
    }
    return std::nullopt;
}
} // namespace sv
