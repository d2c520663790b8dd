#pragma once

#include <juce_dsp/juce_dsp.h>
#include <vector>

namespace sv
{

/** One 2x step of a half-band oversampler: the framework's equiripple half-band
    design (with unity gain at DC where the design has a weak stop-band), run in
    polyphase form over whole blocks.

    A half-band filter of length 4n + 3 has zeros at every second tap except the
    centre, so each output needs only n + 1 symmetric tap pairs and one centre
    product. Outputs are computed a chunk of consecutive samples at a time, each with
    the taps summed in the same order as the framework's per-sample loop, so with the
    same taps the results match it bit for bit while the compiler can vectorise across
    samples. */
class HalfbandStage
{
public:
    /** Designs both filters (allocates). Widths are normalised to the stage's output
        rate, stop-bands in dB, exactly as the framework's stage takes them. */
    HalfbandStage (int channels, float transitionUp, float stopbandDbUp,
                   float transitionDown, float stopbandDbDown);

    /** Sizes the output buffer for maxInputSamples per channel; set-up thread only. */
    void prepare (int maxInputSamples);

    /** Clears the filter histories and the buffer. Audio thread; allocates nothing. */
    void reset() noexcept;

    /** Delay of the up and down filters together, in samples at this stage's output rate. */
    float latencyInSamples() const noexcept;

    /** Upsamples n samples of one channel into this stage's buffer (2n samples).
        scratch holds at least scratchSize (n) floats. Audio thread; allocates nothing. */
    void processUp (int channel, const float* input, int n, float* scratch) noexcept;

    /** Downsamples 2n samples of this stage's buffer into n samples of output.
        scratch holds at least scratchSize (n) floats. Audio thread; allocates nothing. */
    void processDown (int channel, float* output, int n, float* scratch) noexcept;

    /** Floats of scratch the two process calls need for n input/output samples. */
    int scratchSize (int n) const noexcept;

    /** The upsampled samples: the first 2n of each channel after processUp. */
    juce::AudioBuffer<float>& buffer() noexcept { return upsampled; }

    /** Makes this stage's up-filter history for one channel that of another stage of
        the same design, as if it had been fed the same input. Audio thread. */
    void copyUpHistory (const HalfbandStage& from, int fromChannel, int toChannel) noexcept;

    /** Input samples the up filter remembers: after that many equal inputs two stages
        of the same design hold the same history whatever they held before. */
    int upHistoryLength() const noexcept { return up.span; }

    /** Bytes held for buffers and filter histories. */
    size_t memoryBytes() const noexcept;

private:
    /** Stop-band attenuation from which on (this much or weaker) the design's passband
        gain is normalised. */
    static constexpr float weakStopbandDb = -50.0f;

    /** The non-zero off-centre taps of one half-band filter and its centre tap. */
    struct Polyphase
    {
        Polyphase (float transition, float stopbandDb);

        std::vector<float> pairTaps; // taps 0, 2, 4 … up to the centre
        float centre = 0.5f;
        int span = 0;                // past even-phase samples one output reaches back
        int order = 0;
    };

    Polyphase up, down;
    int numChannels;
    juce::AudioBuffer<float> upsampled;
    std::vector<float> upHistory, evenHistory, oddHistory; // channel-major
};

} // namespace sv
