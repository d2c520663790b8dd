/*
 * Holds the page's bind keys, each with either its parameter-table rows or a flag reader, plus a
 * map of the literal last sent for each key. all() and changes() compute literals and record them
 * in that map. reported() records without sending, so a value the page set is not echoed back.
 * hold() and release() keep a key out of changes() in between. set() writes a page value into one
 * row's parameter through PageValue::plainFor.
 */
#include "PageParams.h"
#include "PageValue.h"

namespace sv
{
std::vector<const ParameterSpec*> PageParams::rowsOf (const juce::String& bind)
{
    // The AUTO switch goes first: a host hears AUTO end before it hears the new time.
    std::vector<const ParameterSpec*> rows;
    for (const auto& row : parameterTable)
        if (bind == row.bind)
            rows.insert (row.page == ParameterSpec::PageForm::autoSwitch ? rows.begin() : rows.end(), &row);
    return rows;
}

PageParams::Flag PageParams::Flag::onOff (juce::String bind, std::function<bool()> isOn)
{
    // The reader is moved into the lambda, which turns the bool into the page literal.
    return { std::move (bind), [isOn = std::move (isOn)] { return juce::String (isOn() ? "true" : "false"); } };
}

PageParams::PageParams (juce::AudioProcessorValueTreeState& state, std::vector<Flag> flags)
    : apvts (state)
{
    // One key per distinct bind, in table order: find() skips a bind already added, so a bind with
    // several rows appears once. Flags follow after all of them.
    for (const auto& row : parameterTable)
        if (find (row.bind) == nullptr)
            keys.push_back ({ row.bind, rowsOf (row.bind), {} });
    for (auto& flag : flags)
        keys.push_back ({ flag.bind, {}, std::move (flag.literal) });
}

float PageParams::raw (const ParameterSpec& row) const
{
    const auto* value = apvts.getRawParameterValue (row.id);
    // A row whose ID the state does not hold reads as 0.
    return value != nullptr ? value->load() : 0.0f;
}

juce::String PageParams::literal (const Key& key) const
{
    if (key.rows.empty())
        return key.flagLiteral();
    // A key's AUTO switch, while on, is what the page shows.
    const auto* front = key.rows.front();
    // Otherwise the last row is shown: the time for [auto, time], or the only row of a single-row
    // key.
    if (front->page == ParameterSpec::PageForm::autoSwitch && raw (*front) > 0.5f)
        return PageValue::literal (*front, 1.0f);
    const auto* shownRow = key.rows.back();
    return PageValue::literal (*shownRow, raw (*shownRow));
}

const PageParams::Key* PageParams::find (const juce::String& bind) const
{
    for (const auto& key : keys)
        if (bind == key.bind)
            return &key;
    return nullptr;
}

std::vector<PageParams::Value> PageParams::all()
{
    std::vector<Value> values;
    for (const auto& key : keys)
    {
        values.push_back ({ key.bind, literal (key) });
        // Recording here means the next changes() sends nothing for keys that have not moved.
        shown[key.bind] = values.back().literal;
    }
    return values;
}

std::vector<PageParams::Value> PageParams::changes()
{
    std::vector<Value> values;
    for (const auto& key : keys)
    {
        // A held key is neither sent nor recorded, so after release its value still differs from
        // what is shown and goes out on the next call.
        if (isHeld (key.bind))
            continue;
        auto text = literal (key);
        // operator[] adds an empty entry for a key never shown, so that key goes out unless its
        // literal is empty.
        auto& onPage = shown[key.bind];
        if (text != onPage)
        {
            onPage = text;
            values.push_back ({ key.bind, std::move (text) });
        }
    }
    return values;
}

void PageParams::reported (const juce::String& bind)
{
    // Unknown binds are ignored, so shown only ever holds real keys.
    if (const auto* key = find (bind))
        shown[key->bind] = literal (*key);
}

void PageParams::hold (const juce::String& bind)
{
    // Only known binds can be held; releasing an unknown one is a no-op erase.
    if (find (bind) != nullptr)
        held.insert (bind);
}

void PageParams::release (const juce::String& bind)
{
    held.erase (bind);
}

std::vector<juce::RangedAudioParameter*> PageParams::parametersOf (const juce::String& bind) const
{
    std::vector<juce::RangedAudioParameter*> params;
    if (const auto* key = find (bind))
        for (const auto* row : key->rows)
            if (auto* param = apvts.getParameter (row->id))
                params.push_back (param);
    return params;
}

void PageParams::set (const ParameterSpec& row, const juce::var& value)
{
    const auto plain = PageValue::plainFor (row, value);
    auto* param = apvts.getParameter (row.id);
    // A page value that names no choice, or means "leave it", sets nothing. The normalised value
    // is clamped to 0..1 before the host is told.
    if (plain.has_value() && param != nullptr)
        param->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, param->convertTo0to1 (*plain)));
}
} // namespace sv
