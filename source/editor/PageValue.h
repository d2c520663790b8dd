#pragma once

#include "params/ParameterSpec.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace sv
{
/** How one parameter's value crosses to the page and back, by its row's PageForm: the
    script literal the page is sent, and the value a page event sets. Page values are
    untrusted: any juce::var is read without failing. */
class PageValue
{
public:
    /** The literal the page shows for a raw value (range units, index, 0/1). */
    static juce::String literal (const ParameterSpec& row, float raw);

    /** The raw value a page value sets: a number is clipped into the range (unreadable
        ones count as 0), a choice is looked up; nothing when the value names no choice
        or leaves the parameter as it is (the release time on 'AUTO'), and for an
        oversampling factor, which the editor picks through the shared choice. */
    static std::optional<float> plainFor (const ParameterSpec& row, const juce::var& value);

    /** A number as the page scripts carry it: fixed decimals rounded half away from
        zero, anything non-finite as 0. */
    static juce::String fixed (double value, int decimals);

    /** A page value as a number: numbers as they are, text by its leading number,
        anything else 0. */
    static double numberIn (const juce::var& value);

    /** A page switch: true, a number other than 0, or text that is "true", "yes" or such
        a number. */
    static bool isOn (const juce::var& value);
};
} // namespace sv
