#pragma once

#include "HalfbandStage.h"
#include "ThiranAllpass.h"

#include <juce_dsp/juce_dsp.h>
#include <vector>

namespace sv
{

/** 2^order oversampling that behaves like the framework's
    Oversampling<float> (channels, order, filterHalfBandFIREquiripple, maximum quality,
    integer latency): the same stage designs and chain, the same latency and the same
    fractional compensation delay, with each stage's filters run block-wise by
    HalfbandStage. Up to 8x the output is the framework's; from 16x on, the stages of
    weak stop-band are normalised to unity gain (HalfbandStage), where the framework's
    lose level (0.6 dB at 128x). */
class HalfbandOversampler
{
public:
    /** Designs the order (1 to 7) stages for the given channel count; allocates. */
    HalfbandOversampler (int channels, int order);

    /** Sizes every buffer for maxBlockSize host samples and resets; set-up thread only. */
    void initProcessing (int maxBlockSize);

    /** Clears every filter history and the compensation delay. Audio thread; no allocation. */
    void reset() noexcept;

    /** Total delay in host samples: a whole number (the compensation delay rounds it up). */
    float getLatencyInSamples() const noexcept { return latency; }

    /** 2^order. */
    int getOversamplingFactor() const noexcept { return 1 << (int) stages.size(); }

    /** Upsamples the block (at most the prepared size, at most the prepared channels)
        and returns the upsampled samples, owned by this object and valid until the next
        call. Audio thread; allocates nothing. */
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;

    /** Downsamples the block returned by the last processSamplesUp back into output,
        then applies the compensation delay. Audio thread; allocates nothing. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

    /** Copies the upsampling histories of one channel of another oversampler of the same
        order into one channel of this one. Audio thread; allocates nothing. */
    void copyUpHistory (const HalfbandOversampler& from, int fromChannel, int toChannel) noexcept;

    /** Host samples after which two oversamplers of this order fed the same input hold
        the same upsampling histories. */
    int upHistoryLengthInHostSamples() const noexcept;

    /** Writable space for 2^order times the prepared block in one channel, overwritten by
        the next processSamplesUp. */
    float* upsampledScratch (int channel) noexcept { return stages.back().buffer().getWritePointer (channel); }

    /** Bytes held for buffers, histories and the delay line once prepared. */
    size_t memoryBytes() const noexcept;

private:
    std::vector<HalfbandStage> stages;
    std::vector<float> scratch;
    ThiranAllpass delay;
    int numChannels;
    float uncompensatedLatency = 0.0f, fractionalDelay = 0.0f, latency = 0.0f;
};

} // namespace sv
