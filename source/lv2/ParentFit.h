#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{

/** Keeps a host's parent window from hiding the UI. A host can leave the parent window
    it gave the UI a pixel wide (the framework's own LV2 hosting does, now and then, when
    the UI's window comes while it is still taking the parent in); the editor, drawn in
    full inside it, then cannot be seen. While the parent is smaller than the editor, for
    the UI's first idles, the parent is sized to the editor, as the UI asked the host
    through ui:resize anyway. UI thread. */
class ParentFit
{
public:
    explicit ParentFit (void* parentWindow) : parent ((unsigned long) parentWindow) {}

    /** One UI idle. */
    void idle (const juce::Component& editor);

    /** How many idles it keeps trying: about two seconds of a host's 60 Hz idle. */
    static constexpr int idlesTried = 120;

private:
    const unsigned long parent;
    int idlesLeft = idlesTried;
};

} // namespace sv
