/*
 * Turns the page's oversampling tokens into "osLive"/"osRender" choice indices and keeps those
 * parameters in step with the process-wide shared record. pick writes a parameter and, with
 * "osGlobal" on, publishes both indices through the link. adopt copies the record back once per
 * link generation.
 */
#include "OsChoiceSync.h"

#include "OsGlobalChoice.h"

#include <algorithm>

namespace sv
{
namespace
{
/** The choice parameter id if it offers index, else nullptr. */
juce::AudioParameterChoice* choiceOffering (juce::AudioProcessorValueTreeState& apvts, const char* id, int index)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter (id));
    // Null for a missing or non-choice parameter, or for an index outside its list.
    return choice != nullptr && index >= 0 && index < choice->choices.size() ? choice : nullptr;
}

void setIndexNotifyingHost (juce::AudioParameterChoice& choice, int index)
{
    choice.setValueNotifyingHost (choice.convertTo0to1 ((float) index));
}

int rawIndex (juce::AudioProcessorValueTreeState& apvts, const char* id)
{
    return (int) apvts.getRawParameterValue (id)->load();
}

const char* parameterId (OsChoiceSync::Slot slot)
{
    return slot == OsChoiceSync::Slot::live ? "osLive" : "osRender";
}
} // namespace

OsChoiceSync::OsChoiceSync (juce::AudioProcessorValueTreeState& state, OsGlobalLink& globalLink)
    : apvts (state), link (globalLink)
{
}

int OsChoiceSync::tokenToIndex (const juce::String& token)
{
    // Saturates long digit runs; anything this big lies outside every choice list.
    constexpr juce::int64 ceiling = juce::int64 (1) << 40;
    juce::int64 value = 0;
    for (const auto c : token)
        if (c >= '0' && c <= '9')
            value = std::min (ceiling, value * 10 + (c - '0'));

    int index = 0;
    // The index is the floor of log2 of the number, or 0 for 0 or 1. For example, 100 halves six
    // times (50, 25, 12, 6, 3, 1), giving 6.
    for (; value >= 2; value /= 2)
        ++index;
    return index;
}

void OsChoiceSync::pick (Slot slot, const juce::String& token)
{
    const int index = tokenToIndex (token);
    if (auto* choice = choiceOffering (apvts, parameterId (slot), index))
        setIndexNotifyingHost (*choice, index);

    if (! isGlobalOn())
        return;
    // The other slot comes from its current raw value, so the link always receives a full pair.
    const int live = slot == Slot::live ? index : rawIndex (apvts, "osLive");
    const int render = slot == Slot::render ? index : rawIndex (apvts, "osRender");
    link.publish (live, render);
}

bool OsChoiceSync::adopt (bool force)
{
    const int generation = link.generation;
    if (! force && generation == osGenSeen)
        return false;
    // The generation is recorded before the osGlobal test, so a change seen while off is not
    // adopted later unless forced.
    osGenSeen = generation;
    if (! isGlobalOn())
        return false;

    const auto& record = OsGlobalChoice::instance();
    for (const auto& [slot, index] : { std::pair { Slot::live, record.live.load() },
                                       std::pair { Slot::render, record.render.load() } })
        if (auto* choice = choiceOffering (apvts, parameterId (slot), index); choice != nullptr && choice->getIndex() != index)
            setIndexNotifyingHost (*choice, index);
    // True even when no parameter needed changing.
    return true;
}

bool OsChoiceSync::isGlobalOn() const
{
    return apvts.getRawParameterValue ("osGlobal")->load() > 0.5f;
}

} // namespace sv
