#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/SignalPath.h"
#include "webview/SharedHelper.h"

#include <atomic>
#include <vector>

/** The compressor's audio processor: parameters and state; hands the parameters to the
    signal path each block and publishes the meters and the assist recording the editor
    reads. */
class VcaProcessor : public juce::AudioProcessor
{
public:
    VcaProcessor();
    ~VcaProcessor() override;

    const juce::String getName() const override { return "Kelvane"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    /** Back to the state of a freshly prepared processor, keeping the preparation;
        allocates nothing, so the output guard may call it on the audio thread. */
    void reset() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout();

    /** The compression ratio for a raw "ratio" choice value (truncated, clamped to the list). */
    static float ratioForChoice (float rawChoice) noexcept;

    juce::AudioProcessorValueTreeState apvts;
    bool showTooltips = false;

    /** The editors' web view helper: held while this instance lives, so a closed
        editor's page stays loaded for the next editor of the host process. */
    const std::shared_ptr<sv::SharedHelper> webViewHelper = sv::SharedHelper::instance();

    // Assist recording: filled on the audio thread, read by the editor's timer.
    std::vector<float> captureMono, captureMeanSquare;
    std::atomic<int> captureWritePos { 0 };
    std::atomic<float> capturePeak { 0.0f };
    std::atomic<bool> captureArmed { false };
    // Each start of a pass takes a new number; the audio thread publishes the number its
    // position belongs to, so a block caught in flight by a restart cannot pass off its
    // older position and peak as the new pass's.
    std::atomic<unsigned> capturePass { 0 }, captureWritePass { 0 };
    double captureRate = 48000.0;
    double assistListenSec = 10.0, assistDeadlineSec = 12.0, assistStartMs = 0.0;
    int assistState = 0;

    std::atomic<float> meterGrDb { 0.0f };
    std::atomic<float> meterInDb { -60.0f };
    std::atomic<float> meterOutDb { -60.0f };
    std::atomic<double> publishedSampleRate { 48000.0 };
    std::atomic<int> guardTrips { 0 };

    int getPreparedBlockSize() const noexcept { return preparedBlock; }

    /** Message thread: samples recorded so far in the current pass (acquire load, so the
        samples below it are complete), 0 until the audio thread has started the pass. */
    int capturedSamples() const noexcept;

private:
    struct RawParams
    {
        std::atomic<float>* inputGain;
        std::atomic<float>* outputGain;
        std::atomic<float>* threshold;
        std::atomic<float>* attack;
        std::atomic<float>* release;
        std::atomic<float>* releaseAuto;
        std::atomic<float>* scHpFreq;
        std::atomic<float>* ratio;
        std::atomic<float>* mixWetDry;
        std::atomic<float>* osLive;
        std::atomic<float>* osRender;
        std::atomic<float>* osGlobal;
    };
    RawParams raw;

    sv::SignalPath signalPath;
    int latencyOsIndex = -1;
    int preparedBlock = 0;

    RawParams lookUpRawParams();
    /** The signal path's settings from the parameters as they stand; any thread. */
    sv::SignalSettings readSettings() const noexcept;
    void publishMeters() noexcept;
    void captureInput (const juce::AudioBuffer<float>& buffer) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VcaProcessor)
};
