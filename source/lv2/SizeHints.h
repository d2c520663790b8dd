#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
/** The size a host reads from the UI's X window: its normal hints, with the base and
    the largest size both the editor's present size. A host's wrapper (suil's) sizes its
    window from them, and without them from the size the UI opened at. The framework
    writes hints of its own (the size alone) whenever it sets the window's bounds, which
    it also does on its own now and then, so they are checked on every idle. UI thread. */
struct SizeHints
{
    /** Sets the hints of the editor's window to its size in physical pixels unless they
        already say so; nothing while it has no window. */
    static void keep (const juce::Component& editor);
};
} // namespace sv
