#pragma once

#include "PageParams.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <vector>

namespace sv
{
/** The change gestures the page has opened and not closed, by bind key: each holds the
    parameters of its control, begun with the host, and holds the control's values back
    from the page until it ends. Message thread only. */
class GestureLedger
{
public:
    explicit GestureLedger (PageParams& pageParams) : values (pageParams) {}
    ~GestureLedger() { endAll(); }

    /** Opens bind's gesture; nothing when it is open already or bind drives no parameter. */
    void begin (const juce::String& bind);

    /** Closes bind's gesture, if open. */
    void end (const juce::String& bind);

    /** Closes every open gesture (a page that went or reloaded holds nothing). */
    void endAll();

    int openCount() const noexcept { return (int) open.size(); }

private:
    PageParams& values;
    std::map<juce::String, std::vector<juce::RangedAudioParameter*>> open;

    JUCE_DECLARE_NON_COPYABLE (GestureLedger)
};
} // namespace sv
