#pragma once

#include "AssistEngine.h"

#include <optional>
#include <vector>

class VcaProcessor;

namespace sv
{

/** A listening pass over recorded audio, for command-line use: the audio goes through
    processBlock in host-sized blocks as a host would deliver it, and the pass is polled
    after every block on a clock that follows the audio. When the audio runs out first,
    the pass is polled once more at its deadline, as an editor would after the host stopped.
    The call then waits for the pass's analysis. */
class OfflineAssist
{
public:
    struct Outcome
    {
        std::optional<AssistEngine::Result> proposal; // none when the pass failed
        std::vector<juce::String> lines;              // the pass's diagnostic lines, in order
    };

    /** processor: prepared for the audio's sample rate and at least blockSize samples.
        Only the start of the audio that the pass needs is processed. */
    static Outcome run (VcaProcessor& processor, const juce::AudioBuffer<float>& audio, int blockSize,
                        std::optional<double> tempoBpm);

    /** The 0 VU reference that the "vuRef" parameter names, in dBFS (0 when out of range). */
    static double vuRefDb (const juce::AudioProcessorValueTreeState&);
};

} // namespace sv
