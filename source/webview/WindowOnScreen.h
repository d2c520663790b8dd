#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
/** Whether a component can be seen: it is showing, and its window is really mapped
    with every window above it. A host that hides its plug-in window unmaps its own
    window, which the component's visible flags never hear of. Message thread. */
struct WindowOnScreen
{
    static bool check (const juce::Component& component);
};
} // namespace sv
