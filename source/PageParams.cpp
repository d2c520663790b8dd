/*
 * Turns parameter values into the literal text that the web page binds to keys. all() sends a full
 * snapshot and records what the page shows. changes() then returns only the literals that differ,
 * skipping held keys. reported() records a value that came from the page so it is not echoed back.
 * script() wraps values in SV.setParam calls, and layoutJson() describes each ranged parameter's
 * range.
 */
#include "PageParams.h"

#include <cmath>

namespace sv
{
namespace
{
juce::String word (bool value) { return value ? "true" : "false"; }

juce::String quoted (const juce::String& text)
{
    // Backslashes are escaped before quotes, so the backslash added for a quote is not doubled:
    // it's becomes 'it\'s'.
    return "'" + text.replace ("\\", "\\\\").replace ("'", "\\'") + "'";
}

/** The page writes oversampling factors with a multiplication sign: "4x" -> "4×". */
juce::String factorLabel (const juce::String& choice)
{
    // Every "x" in the name is replaced, e.g. "16x" becomes "16×".
    return choice.replace ("x", juce::String::charToString (0x00d7));
}
} // namespace

juce::String PageParams::fixed (double value, int decimals)
{
    // A non-finite value prints as 0, so NaN or inf never reaches the page script as a literal.
    return juce::String (std::isfinite (value) ? value : 0.0, decimals);
}

PageParams::PageParams (juce::AudioProcessorValueTreeState& state, std::function<bool()> tooltips)
    : apvts (state), tooltipsOn (std::move (tooltips))
{
    // The builders return closures that capture the id, so each literal is read fresh whenever it
    // is asked for.
    const auto number = [this] (const char* id, int decimals) { return [this, id, decimals] { return fixed (raw (id), decimals); }; };
    const auto choice = [this] (const char* id) { return [this, id] { return quoted (choiceName (id)); }; };

    keys = {
        { "input.gain", { "inputGain" }, number ("inputGain", 2) },
        { "output.gain", { "outputGain" }, number ("outputGain", 2) },
        { "comp.threshold", { "threshold" }, number ("threshold", 1) },
        { "comp.attack", { "attack" }, number ("attack", 2) },
        { "comp.release", { "releaseAuto", "release" },
          [this] { return raw ("releaseAuto") > 0.5f ? juce::String ("'AUTO'") : fixed (raw ("release"), 1); } },
        { "sc.hpfilter", { "scHpFreq" }, number ("scHpFreq", 1) },
        { "mix.wetdry", { "mixWetDry" }, number ("mixWetDry", 3) },
        { "comp.ratio", { "ratio" }, choice ("ratio") },
        { "os.live", { "osLive" }, [this] { return quoted (factorLabel (choiceName ("osLive"))); } },
        { "os.render", { "osRender" }, [this] { return quoted (factorLabel (choiceName ("osRender"))); } },
        { "os.global", { "osGlobal" }, [this] { return word (raw ("osGlobal") > 0.5f); } },
        { "vu.ref", { "vuRef" }, [this] { return juce::String (choiceName ("vuRef").getIntValue()); } },
        { "assist.intensity", { "assistDepth" },
          [this] { return juce::String (std::isfinite (raw ("assistDepth")) ? (int) raw ("assistDepth") : 0); } },
        { "help.tooltips", {}, [this] { return word (tooltipsOn()); } },
    };
}

float PageParams::raw (const char* id) const
{
    const auto* value = apvts.getRawParameterValue (id);
    // An unknown id reads as 0.
    return value != nullptr ? value->load() : 0.0f;
}

juce::String PageParams::choiceName (const char* id) const
{
    const auto* choice = dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter (id));
    const auto index = raw (id);
    if (choice == nullptr || ! std::isfinite (index))
        return {};
    // The stored index is rounded. An out-of-range index or a non-choice parameter gives an empty
    // name, which quoted() turns into ''.
    const auto i = juce::roundToInt (index);
    return juce::isPositiveAndBelow (i, choice->choices.size()) ? choice->choices[i] : juce::String();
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
        values.push_back ({ key.bind, key.literal() });
        // Recording each literal here means the next changes() reports only what moved since this
        // snapshot.
        shown[key.bind] = values.back().literal;
    }
    return values;
}

std::vector<PageParams::Value> PageParams::changes()
{
    std::vector<Value> values;
    for (const auto& key : keys)
    {
        // A held key's shown entry is left alone, so once it is released the next changes() sends
        // it if it differs from what was last sent.
        if (isHeld (key.bind))
            continue;
        auto literal = key.literal();
        // operator[] inserts an empty string for a key never sent, and since every literal is
        // non-empty, such a key always counts as changed.
        auto& onPage = shown[key.bind];
        if (literal != onPage)
        {
            onPage = literal;
            values.push_back ({ key.bind, std::move (literal) });
        }
    }
    return values;
}

void PageParams::reported (const juce::String& bind)
{
    // Marking the current value as shown stops changes() echoing a value that the page itself set.
    if (const auto* key = find (bind))
        shown[key->bind] = key->literal();
}

void PageParams::hold (const juce::String& bind)
{
    // Unknown binds are ignored here, while release() erases any name unconditionally.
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
        for (const auto* id : key->ids)
            if (auto* param = apvts.getParameter (id))
                params.push_back (param);
    return params;
}

juce::String PageParams::script (const std::vector<Value>& values)
{
    if (values.empty())
        return {};
    // The guard skips the calls until the page defines SV. Literals are inserted unquoted because
    // they are already script values: numbers, quoted strings or true/false.
    juce::String text ("if(window.SV){");
    for (const auto& v : values)
        text << "SV.setParam('" << v.bind << "'," << v.literal << ");";
    return text + "}";
}

juce::String PageParams::layoutJson() const
{
    auto layout = std::make_unique<juce::DynamicObject>();
    for (auto* param : apvts.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        if (ranged == nullptr)
            continue;

        const auto& range = ranged->getNormalisableRange();
        auto entry = std::make_unique<juce::DynamicObject>();
        entry->setProperty ("min", range.start);
        entry->setProperty ("max", range.end);
        entry->setProperty ("step", range.interval);
        entry->setProperty ("def", range.convertFrom0to1 (ranged->getDefaultValue()));
        // A range whose middle is not the middle of its ends maps positions geometrically.
        const auto middle = range.convertFrom0to1 (0.5f);
        // A skewed range is marked "log". For a 20 to 20000 range whose normalised 0.5 maps to
        // about 632, that value sits far from the midpoint 10010, well beyond 0.1% of the span.
        entry->setProperty ("scale", std::abs (middle - 0.5f * (range.start + range.end)) > 1.0e-3f * (range.end - range.start)
                                         ? "log" : "linear");
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged))
        {
            juce::Array<juce::var> names;
            for (const auto& name : choice->choices)
                names.add (name);
            entry->setProperty ("choices", names);
        }
        // Entries are keyed by parameter ID, and release() hands ownership of the object to the
        // var.
        layout->setProperty (ranged->getParameterID(), juce::var (entry.release()));
    }
    return juce::JSON::toString (juce::var (layout.release()), true);
}
} // namespace sv
