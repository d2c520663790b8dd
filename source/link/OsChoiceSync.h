#pragma once

#include "OsGlobalLink.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace sv
{

/** An editor's side of the global oversampling link, kept apart from the web view:
    turns the page's oversampling picks into "osLive" / "osRender" values (publishing
    them when "osGlobal" is on) and brings those parameters to the shared choice.

    Message thread only. */
class OsChoiceSync
{
public:
    enum class Slot
    {
        live,
        render
    };

    explicit OsChoiceSync (juce::AudioProcessorValueTreeState& state, OsGlobalLink& link = OsGlobalLink::instance());

    /** The choice index a page token names; only its digits count: "4×", "4x", "x4"
        and "4" give 2 (4x), "Off" and "" give 0, 100 gives 6. Any text is accepted. */
    static int tokenToIndex (const juce::String& token);

    /** Sets the slot's parameter to the token's index (ignored when the parameter has
        no such choice); with "osGlobal" on, then publishes this instance's live and
        render indices through the link. */
    void pick (Slot slot, const juce::String& token);

    /** With "osGlobal" on, sets "osLive" and "osRender" to the process record's indices
        where they differ and the parameter has such a choice. Does nothing unless force
        is true or the link's generation moved since the last call.
        Returns true when the caller should refresh its page from the parameters. */
    [[nodiscard]] bool adopt (bool force);

private:
    juce::AudioProcessorValueTreeState& apvts;
    OsGlobalLink& link;
    int osGenSeen = -1;

    bool isGlobalOn() const;
};

} // namespace sv
