#pragma once

#include "PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace test
{

/** What a render did to a signal, measured as a listener's meters would: loudness after
    the K-weighting of ITU-R BS.1770 (integrated over the gated 400 ms blocks), the spread
    of those blocks' loudness (95th minus 10th percentile, as a loudness range is taken),
    the sample peak, and the reduction per 10 ms where the input plays: the compressor's
    gain less the input and output gains, or with MIX below 100 % the blend's. */
struct Listening
{
    struct Levels
    {
        double loudness = -100.0, spread = 0.0, peakDb = -100.0;
        /** Peak to loudness: how much the peaks stand out. */
        double crest() const { return peakDb - loudness; }
    };
    Levels in, out;
    double loudReductionDb = 0.0, quietReductionDb = 0.0, largestReductionDb = 0.0;
    double gainsDb = 0.0;

    /** How much louder the quietest quarter of the input came out, gains included. */
    double quietChangeDb() const { return gainsDb - quietReductionDb; }
    double loudChangeDb() const { return gainsDb - loudReductionDb; }

    /** Renders `input` through the processor (prepared at 48 kHz, blocks of 512, its
        parameters as they stand) and measures both sides; the output is lined up with the
        input by the processor's latency. appliedGainsDb: the input and output gains the processor
        applies, taken off the level change so that what remains is the reduction. */
    static Listening of (VcaProcessor& processor, const juce::AudioBuffer<float>& input, double appliedGainsDb)
    {
        constexpr double rate = 48000.0;
        constexpr int block = 512;
        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);
        const int latency = processor.getLatencySamples();
        juce::AudioBuffer<float> audio (input.getNumChannels(), input.getNumSamples() + latency);
        audio.clear();
        for (int c = 0; c < input.getNumChannels(); ++c)
            audio.copyFrom (c, 0, input, c, 0, input.getNumSamples());
        juce::MidiBuffer midi;
        for (int start = 0; start < audio.getNumSamples(); start += block)
        {
            juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), audio.getNumChannels(), start,
                                           std::min (block, audio.getNumSamples() - start));
            processor.processBlock (part, midi);
        }
        juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());
        for (int c = 0; c < input.getNumChannels(); ++c)
            output.copyFrom (c, 0, audio, c, latency, input.getNumSamples());

        Listening l;
        l.gainsDb = appliedGainsDb;
        l.in = levelsOf (input, rate);
        l.out = levelsOf (output, rate);
        l.measureReduction (input, output, rate);
        return l;
    }

private:
    static double meanSquareDb (const juce::AudioBuffer<float>& b, int start, int length)
    {
        double sum = 0.0;
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = start; i < start + length; ++i)
                sum += (double) b.getSample (c, i) * b.getSample (c, i);
        return 10.0 * std::log10 (std::max (sum / length, 1e-20));
    }

    /** BS.1770's pre-filter at 48 kHz: a high shelf near 1.5 kHz, then a high-pass near 38 Hz. */
    static juce::AudioBuffer<float> kWeighted (const juce::AudioBuffer<float>& b)
    {
        struct Biquad { double b0, b1, b2, a1, a2; };
        constexpr Biquad stages[] = { { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 },
                                      { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 } };
        juce::AudioBuffer<float> w (b);
        for (const auto& s : stages)
            for (int c = 0; c < w.getNumChannels(); ++c)
            {
                double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
                auto* d = w.getWritePointer (c);
                for (int i = 0; i < w.getNumSamples(); ++i)
                {
                    const double x = d[i], y = s.b0 * x + s.b1 * x1 + s.b2 * x2 - s.a1 * y1 - s.a2 * y2;
                    x2 = x1, x1 = x, y2 = y1, y1 = y;
                    d[i] = (float) y;
                }
            }
        return w;
    }

    static double percentile (std::vector<double> values, double share)
    {
        std::sort (values.begin(), values.end());
        return values[(size_t) (share * (double) (values.size() - 1))];
    }

    static Levels levelsOf (const juce::AudioBuffer<float>& b, double rate)
    {
        Levels levels;
        const auto weighted = kWeighted (b);
        const int length = (int) (0.4 * rate), hop = (int) (0.1 * rate);
        std::vector<double> blocks;
        for (int start = 0; start + length <= b.getNumSamples(); start += hop)
            if (const double l = -0.691 + meanSquareDb (weighted, start, length); l > -70.0)
                blocks.push_back (l);
        const auto powerMean = [] (const std::vector<double>& ls) {
            double sum = 0.0;
            for (const double l : ls)
                sum += std::pow (10.0, l / 10.0);
            return 10.0 * std::log10 (sum / (double) ls.size());
        };
        if (blocks.empty())
            return levels;
        // The relative gates: -10 LU for the loudness, -20 LU for its spread.
        const double ungated = powerMean (blocks);
        std::vector<double> loud, playing;
        for (const double l : blocks)
        {
            if (l > ungated - 10.0)
                loud.push_back (l);
            if (l > ungated - 20.0)
                playing.push_back (l);
        }
        levels.loudness = powerMean (loud);
        levels.spread = percentile (playing, 0.95) - percentile (playing, 0.10);
        levels.peakDb = juce::Decibels::gainToDecibels ((double) b.getMagnitude (0, b.getNumSamples()), -100.0);
        return levels;
    }

    /** The reduction per 10 ms window where the input plays (above -50 dBFS): the largest,
        and the mean over the loudest and over the quietest quarter of those windows. */
    void measureReduction (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, double rate)
    {
        const int window = (int) (0.01 * rate);
        std::vector<std::pair<double, double>> windows; // input level, reduction
        for (int start = 0; start + window <= input.getNumSamples(); start += window)
            if (const double inDb = meanSquareDb (input, start, window); inDb > -50.0)
                windows.emplace_back (inDb, inDb + gainsDb - meanSquareDb (output, start, window));
        if (windows.size() < 4)
            return;
        std::sort (windows.begin(), windows.end());
        const size_t quarter = windows.size() / 4;
        const auto meanOf = [&] (size_t from, size_t to) {
            double sum = 0.0;
            for (size_t i = from; i < to; ++i)
                sum += windows[i].second;
            return sum / (double) (to - from);
        };
        quietReductionDb = meanOf (0, quarter);
        loudReductionDb = meanOf (windows.size() - quarter, windows.size());
        for (const auto& w : windows)
            largestReductionDb = std::max (largestReductionDb, w.second);
    }
};

} // namespace test
