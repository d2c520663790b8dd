/*
 * Runs an assist pass over a buffer without a host. Blocks of audio go through processBlock, the
 * pass is polled on a clock worked out from the samples fed so far, and the pass's diagnostic
 * lines are collected into the outcome through its line callback. vuRefDb turns the vuRef choice's
 * label into a number of dB.
 */
#include "OfflineAssist.h"
#include "AssistPass.h"
#include "PluginProcessor.h"

namespace sv
{

double OfflineAssist::vuRefDb (const juce::AudioProcessorValueTreeState& apvts)
{
    const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (apvts.getParameter ("vuRef"));
    const int index = (int) apvts.getRawParameterValue ("vuRef")->load();
    // Returns 0 when the parameter is not a choice or the raw value indexes no label; otherwise
    // the label's text is read with getIntValue.
    if (choice == nullptr || index < 0 || index >= choice->choices.size())
        return 0.0;
    return choice->choices[index].getIntValue();
}

OfflineAssist::Outcome OfflineAssist::run (VcaProcessor& processor, const juce::AudioBuffer<float>& audio,
                                           int blockSize, std::optional<double> tempoBpm)
{
    Outcome outcome;
    AssistPass pass (
        processor, [] (const juce::String&) {}, [&outcome] (const juce::String& line) { outcome.lines.push_back (line); });
    const double rate = processor.assistRecorder.sampleRate(), vuRef = vuRefDb (processor.apvts);
    const int channels = audio.getNumChannels(), total = audio.getNumSamples();

    pass.start (tempoBpm, 0.0);
    // The block is allocated once at full size; the setSize below keeps that memory when it
    // shortens the block for the last, partial chunk.
    juce::AudioBuffer<float> block (channels, std::max (blockSize, 1));
    juce::MidiBuffer midi;
    double nowMs = 0.0;
    // The loop ends when the audio runs out or the pass stops listening, so only the part of the
    // audio the pass needs goes through processBlock.
    for (int start = 0; start < total && processor.assistRecorder.listening; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        block.setSize (channels, n, false, false, true);
        for (int c = 0; c < channels; ++c)
            block.copyFrom (c, 0, audio, c, start, n);
        processor.processBlock (block, midi);
        // The clock follows the samples fed so far: at 48 kHz, after 4800 samples nowMs is 100.
        nowMs = (start + n) * 1000.0 / rate;
        pass.poll (nowMs, vuRef);
    }

    // The audio ran out while the pass was still listening, so it is polled once at its deadline.
    if (processor.assistRecorder.listening)
    {
        nowMs = processor.assistRecorder.deadlineSec * 1000.0;
        pass.poll (nowMs, vuRef);
    }
    pass.awaitAnalysis();
    // This final poll, after the analysis has finished, yields the proposal.
    outcome.proposal = pass.poll (nowMs, vuRef);
    return outcome;
}

} // namespace sv
