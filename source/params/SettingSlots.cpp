/*
 * Keeps the A/B comparison over the parameter state: the live slot is the parameters themselves,
 * and the other slot is a stored copy of the preset-set values plus their program. Program
 * changes, slot switches and copies all go through setParameter, which moves only parameters that
 * differ, each as its own gesture. write() and read() translate between this and a stored tree
 * where the parameters always hold A and B sits in a SLOT_B child. read() must run before the
 * parameters take the state, because it rewrites that state.
 */
#include "SettingSlots.h"

#include <cmath>

namespace sv
{
namespace
{
const juce::Identifier programProperty { "program" };
const juce::Identifier slotBType { "SLOT_B" };
const juce::Identifier liveProperty { "live" };
// The framework's names for a parameter's entry in its state.
const juce::Identifier parameterType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

// A stored value and the program's differ by less than the state's text keeps of it.
constexpr float sameValueTolerance = 1.0e-5f;

template <typename Visit>
void forEachSlotRow (Visit&& visit)
{
    for (const auto& row : parameterTable)
        if (presetSets (row.param))
            visit (row);
}

// A program stored as anything but one of the programs' indices is "Default".
void putProgram (juce::ValueTree& tree, int program)
{
    // Program 0 is left unwritten, so a state at "Default" with no B carries no program property
    // at all.
    if (program != 0)
        tree.setProperty (programProperty, program, nullptr);
}
} // namespace

SettingSlots::SettingSlots (juce::AudioProcessorValueTreeState& state) : apvts (state) {}

float SettingSlots::programValue (int program, Param p)
{
    // Index 0 gives the defaults and 1..numFactoryPresets the presets, shifted by one; callers
    // keep the index in that range.
    return program == 0 ? spec (p).defaultValue : presetValue (factoryPresets[program - 1], p);
}

void SettingSlots::setParameter (const ParameterSpec& row, float value)
{
    auto* parameter = apvts.getParameter (row.id);
    // Compares normalised values, so an unchanged parameter makes no gesture and the host records
    // no undo step for it.
    const float target = parameter->convertTo0to1 (value);
    if (parameter->getValue() == target)
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (target);
    parameter->endChangeGesture();
}

void SettingSlots::applyProgram (int index)
{
    // Accepts 0..numFactoryPresets; 0 puts the defaults back.
    if (! juce::isPositiveAndNotGreaterThan (index, numFactoryPresets))
        return;
    liveProgram = index;
    // Only the rows presetSets names are moved; oversampling, metering and sidechain settings stay
    // as they are.
    forEachSlotRow ([&] (const ParameterSpec& row) { setParameter (row, programValue (index, row.param)); });
}

bool SettingSlots::isModified() const
{
    bool modified = false;
    forEachSlotRow ([&] (const ParameterSpec& row) {
        const auto* parameter = apvts.getParameter (row.id);
        // Each parameter is compared in normalised units within the tolerance; once one differs,
        // the || skips the rest.
        modified = modified
                || std::abs (parameter->getValue() - parameter->convertTo0to1 (programValue (liveProgram, row.param)))
                       > sameValueTolerance;
    });
    return modified;
}

SettingSlots::Settings SettingSlots::liveSettings() const
{
    Settings settings;
    forEachSlotRow ([&] (const ParameterSpec& row) {
        // The raw value is in the parameter's own units, the same units programValue and
        // settingsIn use; rows that are left out stay 0.
        settings.values[(size_t) row.param] = apvts.getRawParameterValue (row.id)->load();
    });
    settings.program = liveProgram;
    return settings;
}

void SettingSlots::makeLive (const Settings& settings)
{
    forEachSlotRow ([&] (const ParameterSpec& row) { setParameter (row, settings.values[(size_t) row.param]); });
    liveProgram = settings.program;
}

void SettingSlots::select (Slot slot)
{
    if (slot == liveSlot)
        return;
    // The live values are captured before makeLive overwrites them. With no other slot yet, the
    // parameters stay as they are, so the new slot starts as a copy and the old one becomes other.
    const auto leaving = liveSettings();
    if (other.has_value())
        makeLive (*other);
    other = leaving;
    liveSlot = slot;
}

void SettingSlots::copy (Slot from)
{
    // Copying the live slot replaces the stored one; copying the stored slot plays its settings
    // and program through the parameters. The live slot does not change either way.
    if (from == liveSlot)
        other = liveSettings();
    else if (other.has_value())
        makeLive (*other);
    // else: a B never made is A's copy already
}

//==============================================================================
int SettingSlots::programIn (const juce::ValueTree& tree)
{
    const double program = tree.getProperty (programProperty, 0.0); // any text or number a damaged state holds
    // Anything outside 1..numFactoryPresets, such as 0 or a 12 with 8 presets, becomes 0; a
    // fraction like 2.7 truncates to 2.
    return program >= 1.0 && program <= (double) numFactoryPresets ? (int) program : 0;
}

SettingSlots::Settings SettingSlots::settingsIn (const juce::ValueTree& tree, const Settings& fallback)
{
    Settings settings = fallback;
    forEachSlotRow ([&] (const ParameterSpec& row) {
        const auto stored = tree.getChildWithProperty (idProperty, row.id).getProperty (valueProperty);
        // A missing entry becomes NaN, which isfinite rejects, so the fallback value stays; a
        // finite value is clamped, so a stored threshold of 5 dB reads as 0.
        const double value = stored.isVoid() ? std::nan ("") : (double) stored;
        if (std::isfinite (value))
            settings.values[(size_t) row.param] = juce::jlimit (row.minimum, row.maximum, (float) value);
    });
    settings.program = programIn (tree);
    return settings;
}

void SettingSlots::putSettings (juce::ValueTree& tree, const Settings& settings)
{
    forEachSlotRow ([&] (const ParameterSpec& row) {
        // Reuses the parameter's existing PARAM entry when there is one, so writing into the
        // parameters' own state overwrites it instead of adding a duplicate.
        auto entry = tree.getChildWithProperty (idProperty, row.id);
        if (! entry.isValid())
        {
            entry = juce::ValueTree (parameterType, { { idProperty, row.id } });
            tree.appendChild (entry, nullptr);
        }
        entry.setProperty (valueProperty, settings.values[(size_t) row.param], nullptr);
    });
}

void SettingSlots::write (juce::ValueTree& state) const
{
    // Clears any program or SLOT_B the copy already holds, so a state without B is stored exactly
    // as without slots.
    state.removeProperty (programProperty, nullptr);
    state.removeChild (state.getChildWithName (slotBType), nullptr);
    if (! other.has_value())
    {
        putProgram (state, liveProgram);
        return;
    }
    const auto heard = liveSettings();
    const auto& a = liveSlot == Slot::a ? heard : *other;
    const auto& b = liveSlot == Slot::a ? *other : heard;
    // While B is heard, the parameters in the state hold B, so A's values overwrite them; this
    // keeps the stored parameters always holding A.
    if (liveSlot == Slot::b)
        putSettings (state, a);
    putProgram (state, a.program);

    juce::ValueTree slotB (slotBType);
    putSettings (slotB, b);
    putProgram (slotB, b.program);
    if (liveSlot == Slot::b)
        slotB.setProperty (liveProperty, true, nullptr);
    state.appendChild (slotB, nullptr);
}

void SettingSlots::read (juce::ValueTree& state)
{
    Settings defaults;
    forEachSlotRow ([&] (const ParameterSpec& row) { defaults.values[(size_t) row.param] = row.defaultValue; });
    // Slot A comes from the state's own parameter entries, and any missing entry takes the
    // default.
    const auto a = settingsIn (state, defaults);
    const auto slotB = state.getChildWithName (slotBType);
    // The slot data is removed before the parameters take the state, so they only ever see
    // parameter entries.
    state.removeChild (slotB, nullptr);
    state.removeProperty (programProperty, nullptr);

    liveSlot = Slot::a;
    liveProgram = a.program;
    other.reset();
    if (! slotB.isValid())
        return;
    // Entries missing from B fall back to A's values rather than the defaults.
    const auto b = settingsIn (slotB, a);
    if (! (bool) slotB.getProperty (liveProperty, false))
    {
        other = b;
        return;
    }
    liveSlot = Slot::b;
    liveProgram = b.program;
    other = a;
    // B was heard, so its values replace A's in the state and the parameters load the slot that
    // was playing.
    putSettings (state, b);
}
} // namespace sv
