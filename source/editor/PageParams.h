#pragma once

#include "params/ParameterSpec.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace sv
{
/** The page's value table: every bind key the page shows (the parameter table's keys,
    then the flags), how its value is written from the processor's parameters,
    and what the page shows now. Values are compared as the script literals the page
    receives, so a change the page cannot see is no change.

    Each tick the editor asks for the keys whose value differs from what the page shows
    (changes()); a value the page reported itself is recorded as shown (reported()), so
    it is never sent back. Keys held by the page (a knob being dragged) are left out
    until released. Message thread only. */
class PageParams
{
public:
    /** A value the page shows that is no parameter (the tooltip overlay, a silent
        side-chain, the program), read each tick as the script literal the page gets. */
    struct Flag
    {
        juce::String bind;
        std::function<juce::String()> literal;

        /** A switch: "true" or "false". */
        static Flag onOff (juce::String bind, std::function<bool()> isOn);
    };

    PageParams (juce::AudioProcessorValueTreeState& state, std::vector<Flag> flags);

    struct Value
    {
        juce::String bind, literal;
    };

    /** Every key with its present value, in page order, all recorded as shown. */
    std::vector<Value> all();

    /** The keys whose present value the page does not show and that are not held, each
        recorded as shown. */
    std::vector<Value> changes();

    /** The page itself set bind: what the parameters now hold is what it shows. */
    void reported (const juce::String& bind);

    /** While held, bind's host values wait. */
    void hold (const juce::String& bind);
    void release (const juce::String& bind);
    void releaseAll() { held.clear(); }
    bool isHeld (const juce::String& bind) const { return held.count (bind) != 0; }

    /** The rows of the parameters a page control drives, its AUTO switch first (empty
        for keys that are no parameter). */
    static std::vector<const ParameterSpec*> rowsOf (const juce::String& bind);

    /** The parameters a page control drives, in the order of rowsOf(). */
    std::vector<juce::RangedAudioParameter*> parametersOf (const juce::String& bind) const;

    /** Sets row's parameter from a page value (PageValue::plainFor), telling the host. */
    void set (const ParameterSpec& row, const juce::var& value);

private:
    struct Key
    {
        juce::String bind;
        std::vector<const ParameterSpec*> rows;   // none for a flag
        std::function<juce::String()> flagLiteral; // a flag's reading
    };

    juce::AudioProcessorValueTreeState& apvts;
    std::vector<Key> keys;
    std::map<juce::String, juce::String> shown;
    std::set<juce::String> held;

    float raw (const ParameterSpec& row) const;
    juce::String literal (const Key& key) const;
    const Key* find (const juce::String& bind) const;
};
} // namespace sv
