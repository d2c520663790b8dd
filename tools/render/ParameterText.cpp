/*
 * Turns one --set assignment into a parameter change. apply() splits the text at the first '=',
 * looks the id up in the value tree state, and hands the value to the reader for the parameter's
 * kind. That reader returns a plain, unnormalised value, or throws a usage error naming what the
 * parameter takes. The plain value is then normalised and set through the host-notifying path.
 */
#include "ParameterText.h"
#include "CliError.h"
#include "ParameterList.h"

#include <cmath>

namespace render
{

void ParameterText::apply (const juce::String& assignment) const
{
    // Splitting at the first '=' lets the value contain '=': "a=b=c" gives id "a" and value "b=c".
    const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto text = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
    // With no '=' the id part is the whole text, so the contains test is what refuses "threshold"
    // on its own.
    if (! assignment.contains ("=") || id.isEmpty())
        throw usageError ("--set expects id=value, not \"" + assignment.toStdString() + "\"");

    auto* param = parameters.getParameter (id);
    if (param == nullptr)
        throw usageError ("unknown parameter \"" + id.toStdString() + "\"; the ids are " + listIds().toStdString());

    float plain;
    // Choice and bool are tested first because both are also ranged parameters, and numberFor
    // would accept a choice's position as a number.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (param))
        plain = choiceFor (*choice, id, text);
    else if (dynamic_cast<juce::AudioParameterBool*> (param) != nullptr)
        plain = switchFor (id, text);
    else
        plain = numberFor (*param, id, text);

    // convertTo0to1 maps the plain value into 0 to 1; choice index 2 of five becomes 0.5.
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

juce::String ParameterText::listIds() const
{
    juce::StringArray ids;
    for (auto* p : parameters.processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            ids.add (withId->getParameterID());
    return ids.joinIntoString (", ");
}

float ParameterText::numberFor (const juce::RangedAudioParameter& param, const juce::String& id, const juce::String& text)
{
    const auto utf8 = text.toStdString();
    char* end = nullptr;
    // strtod must consume the whole text: "10ms" stops at 'm' and is refused, and isfinite refuses
    // "inf" and "nan".
    const double value = std::strtod (utf8.c_str(), &end);
    const auto unit = param.getLabel().isEmpty() ? juce::String() : " " + param.getLabel();
    if (utf8.empty() || end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
        throw usageError ((id + ": \"" + text + "\" is not a number; it takes " + ParameterList::accepted (param) + unit)
                              .toStdString());

    // Compared as the parameter stores it, so "attack=0.1" is the range's own end.
    const auto plain = (float) value;
    const auto& range = param.getNormalisableRange();
    // Values outside the range are refused rather than clamped; the range's own ends are accepted.
    if (plain < range.start || plain > range.end)
        throw usageError ((id + ": " + text + " is outside the range " + ParameterList::accepted (param) + unit).toStdString());
    return plain;
}

float ParameterText::choiceFor (const juce::AudioParameterChoice& param, const juce::String& id, const juce::String& text)
{
    // Choices are compared in list order, ignoring case; the first match wins and its index is the
    // plain value.
    for (int i = 0; i < param.choices.size(); ++i)
    {
        const auto& listed = param.choices[i];
        // "-24" names "-24 dBFS": the unit may be left out, the number may not be changed.
        if (text.equalsIgnoreCase (listed) || text.equalsIgnoreCase (listed.upToFirstOccurrenceOf (" ", false, false)))
            return (float) i;
    }
    throw usageError ((id + ": \"" + text + "\" is not " + ParameterList::accepted (param)).toStdString());
}

float ParameterText::switchFor (const juce::String& id, const juce::String& text)
{
    // Only the words on and off, in any case; "1", "0", "true" and "false" are refused.
    if (text.equalsIgnoreCase ("on"))
        return 1.0f;
    if (text.equalsIgnoreCase ("off"))
        return 0.0f;
    throw usageError (id.toStdString() + " is a switch: on or off, not \"" + text.toStdString() + "\"");
}

} // namespace render
