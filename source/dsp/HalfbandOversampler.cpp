#include "HalfbandOversampler.h"

#include <algorithm>
#include <cmath>

namespace sv
{

HalfbandOversampler::HalfbandOversampler (int channels, int order)
    : numChannels (channels)
{
    // The framework's maximum-quality table: the first stage twice as steep, every later
    // stage 10 dB less stop-band attenuation than the one before.
    stages.reserve ((size_t) order);
    size_t factor = 1;
    for (int s = 0; s < order; ++s)
    {
        const float steepness = s == 0 ? 0.5f : 1.0f;
        stages.emplace_back (channels, 0.10f * steepness, -90.0f + 10.0f * (float) s,
                             0.12f * steepness, -75.0f + 10.0f * (float) s);
        factor *= 2;
        uncompensatedLatency += stages.back().latencyInSamples() / static_cast<float> (factor);
    }

    // Integer latency: a Thiran all-pass of 0.618 to 1.618 samples tops the total up to
    // a whole number of host samples.
    fractionalDelay = 1.0f - (uncompensatedLatency - std::floor (uncompensatedLatency));
    if (fractionalDelay == 1.0f)
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;
    latency = uncompensatedLatency + fractionalDelay;
}

void HalfbandOversampler::initProcessing (int maxBlockSize)
{
    int samples = maxBlockSize;
    size_t scratchFloats = 0;
    for (auto& stage : stages)
    {
        stage.prepare (samples);
        scratchFloats = std::max (scratchFloats, (size_t) stage.scratchSize (samples));
        samples *= 2;
    }
    scratch.assign (scratchFloats, 0.0f);

    delay.prepare (numChannels, fractionalDelay);
    reset();
}

void HalfbandOversampler::reset() noexcept
{
    for (auto& stage : stages)
        stage.reset();
    delay.reset();
}

juce::dsp::AudioBlock<float> HalfbandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    const int channels = (int) input.getNumChannels();
    int n = (int) input.getNumSamples();
    for (int c = 0; c < channels; ++c)
    {
        const float* source = input.getChannelPointer ((size_t) c);
        int samples = n;
        for (auto& stage : stages)
        {
            stage.processUp (c, source, samples, scratch.data());
            source = stage.buffer().getReadPointer (c);
            samples *= 2;
        }
    }
    return juce::dsp::AudioBlock<float> (stages.back().buffer())
        .getSubsetChannelBlock (0, (size_t) channels)
        .getSubBlock (0, (size_t) n << stages.size());
}

void HalfbandOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    const int channels = (int) output.getNumChannels();
    const int n = (int) output.getNumSamples();
    for (int c = 0; c < channels; ++c)
    {
        int samples = n << (stages.size() - 1);
        for (size_t s = stages.size() - 1; s > 0; --s)
        {
            stages[s].processDown (c, stages[s - 1].buffer().getWritePointer (c), samples, scratch.data());
            samples /= 2;
        }
        stages.front().processDown (c, output.getChannelPointer ((size_t) c), n, scratch.data());
    }

    if (fractionalDelay > 0.0f)
        delay.process (output);
}

void HalfbandOversampler::copyUpHistory (const HalfbandOversampler& from, int fromChannel, int toChannel) noexcept
{
    jassert (from.stages.size() == stages.size());
    for (size_t s = 0; s < stages.size(); ++s)
        stages[s].copyUpHistory (from.stages[s], fromChannel, toChannel);
}

int HalfbandOversampler::upHistoryLengthInHostSamples() const noexcept
{
    // A stage's output agrees once its history holds agreeing input, and the next stage's
    // input is that output; stage s runs at 2^s times the host rate.
    int length = 0;
    for (size_t s = 0; s < stages.size(); ++s)
        length += (stages[s].upHistoryLength() + (1 << s) - 1) >> s;
    return length;
}

size_t HalfbandOversampler::memoryBytes() const noexcept
{
    size_t bytes = sizeof (float) * scratch.size();
    for (const auto& stage : stages)
        bytes += stage.memoryBytes();
    return bytes; // plus the compensation delay's two samples per channel
}

} // namespace sv
