#pragma once

#include "FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>

namespace sv
{
/** The two settings a user compares by ear (A and B), each with the program it started
    from. The live slot is the parameters themselves; the other one is kept here. A slot
    holds the parameters a preset sets (presetSets): the sound, not how the instance runs,
    meters or listens.

    Whatever moves the parameters (a program, a switch, a copy into the live slot) sets
    each one that differs as a change gesture of its own, so a host records and undoes it
    like a user's move.

    In the stored state the parameters always hold slot A, so a build that knows nothing
    of slots loads A; slot B is a child of its own ("SLOT_B", marked "live" while B was
    the slot heard). A state that never had a B is stored exactly as without slots.
    Message thread, except read() and write(), which run wherever the host saves and
    restores. */
class SettingSlots
{
public:
    enum class Slot
    {
        a,
        b
    };

    explicit SettingSlots (juce::AudioProcessorValueTreeState& state);

    static juce::String nameOf (Slot slot) { return slot == Slot::a ? "A" : "B"; }
    /** Whether name is a slot's, "A" or "B". */
    static bool isSlotName (const juce::String& name) { return name == nameOf (Slot::a) || name == nameOf (Slot::b); }
    /** The slot a name names (isSlotName). */
    static Slot slotNamed (const juce::String& name) { return name == nameOf (Slot::a) ? Slot::a : Slot::b; }

    [[nodiscard]] Slot live() const noexcept { return liveSlot; }

    /** The live slot's program: 0 for "Default" (the defaults), then the factory presets. */
    [[nodiscard]] int program() const noexcept { return liveProgram; }

    /** Sets the program's values and makes it the live slot's program; an index that is
        no program is ignored. */
    void applyProgram (int index);

    /** Whether a parameter the program sets has moved away from the program's value. */
    [[nodiscard]] bool isModified() const;

    /** Makes `slot` the live one: the other slot's settings go to the parameters. A B
        never filled starts as a copy of A. */
    void select (Slot slot);

    /** Copies `from`'s settings into the other slot; into the live slot, through the
        parameters. */
    void copy (Slot from);

    /** Adds the slots to a copy of the parameters' state (the program, slot B). */
    void write (juce::ValueTree& state) const;

    /** Takes the slots from a stored state before the parameters take it, and leaves the
        live slot's values in the state's parameters. Unknown or damaged entries fall back
        to slot A's and the program to "Default". */
    void read (juce::ValueTree& state);

private:
    struct Settings
    {
        std::array<float, (size_t) numParameters> values {}; // by Param; only presetSets() ones are used
        int program = 0;
    };

    juce::AudioProcessorValueTreeState& apvts;
    Slot liveSlot = Slot::a;
    int liveProgram = 0;
    std::optional<Settings> other; // the slot not heard; none until a B is made

    Settings liveSettings() const;
    void makeLive (const Settings& settings);
    void setParameter (const ParameterSpec& row, float value);
    static float programValue (int program, Param p);
    static int programIn (const juce::ValueTree& tree);
    static Settings settingsIn (const juce::ValueTree& tree, const Settings& fallback);
    static void putSettings (juce::ValueTree& tree, const Settings& settings);
};
} // namespace sv
