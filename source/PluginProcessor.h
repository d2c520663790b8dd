#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "assist/AssistRecorder.h"
#include "dsp/LevelFramer.h"
#include "dsp/LevelHistoryRing.h"
#include "dsp/RecentLevelFrames.h"
#include "dsp/SideChainWatch.h"
#include "dsp/SignalPath.h"
#include "params/FactoryPresets.h"
#include "params/SettingSlots.h"
#include "webview/SharedHelper.h"

#include <array>
#include <atomic>

/** The compressor's audio processor: parameters and state; hands the parameters to the
    signal path each block and publishes the meters; records the input for the assist. */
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
    /** The programs: 0 is "Default" (the parameters' defaults), then the factory presets
        (sv::factoryPresets) in their order. */
    int getNumPrograms() override { return 1 + sv::numFactoryPresets; }
    int getCurrentProgram() override { return settingSlots.program(); }
    /** Sets every parameter the program sets (sv::presetSets), each as one change gesture
        of its own. Message thread; an index out of range is ignored. */
    void setCurrentProgram (int index) override { settingSlots.applyProgram (index); }
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout();

    /** The buses for a main input and output of `channels` channels (1 or 2) and a side
        chain of sideChainChannels (0: its bus disabled). */
    static BusesLayout layoutFor (int channels, int sideChainChannels = 0);

    /** The compression ratio for a raw "ratio" choice value (truncated, clamped to the list). */
    static float ratioForChoice (float rawChoice) noexcept;

    juce::AudioProcessorValueTreeState apvts;
    /** The A and B settings and their programs; the live one is the parameters. */
    sv::SettingSlots settingSlots { apvts };
    bool showTooltips = false;

    /** The editors' web view helper: held while this instance lives, so a closed
        editor's page stays loaded for the next editor of the host process. */
    const std::shared_ptr<sv::SharedHelper> webViewHelper = sv::SharedHelper::instance();

    /** The assist's recording, filled on the audio thread, and its listening pass. */
    sv::AssistRecorder assistRecorder;

    std::atomic<float> meterGrDb { 0.0f };
    std::atomic<float> meterInDb { -60.0f };
    std::atomic<float> meterOutDb { -60.0f };
    std::atomic<double> publishedSampleRate { 48000.0 };
    std::atomic<int> guardTrips { 0 };
    /** The levels of every 10 ms played, for the editor's history graph. */
    sv::LevelHistoryRing levelHistory;
    /** The same frames again, for readers that only look at the newest (the LV2 host's
        picture in its mixer strip); never drained. */
    sv::RecentLevelFrames recentLevels;

    int getPreparedBlockSize() const noexcept { return preparedBlock; }

    /** The signal path's settings from the parameters as they stand: the one place the
        parameters become settings. Any thread. */
    sv::SignalSettings readSettings() const noexcept;

    /** A parameter's present value in its own units (a choice's index, 0 or 1 for a
        switch). Any thread. */
    float rawValue (sv::Param p) const noexcept { return rawOf (p)->load(); }

    /** True while the detector listens to a side chain that has stayed silent for a
        second of playing audio (none connected, or nothing routed to it). Any thread. */
    bool sideChainMissing() const noexcept { return sideChainWatch.isMissing(); }

private:
    void startEditorHelperAhead();
    // Each parameter's raw value, by sv::Param.
    using RawParams = std::array<std::atomic<float>*, (size_t) sv::numParameters>;
    RawParams raw;

    sv::SignalPath signalPath;
    sv::SideChainWatch sideChainWatch;
    sv::LevelFramer levelFramer;
    // Raised by a state restore; the audio thread's next block starts from the restored
    // settings as a freshly prepared processor does, instead of ramping and gliding to them.
    std::atomic<bool> restorePending { false };
    int latencyOsIndex = -1;
    int preparedBlock = 0;

    RawParams lookUpRawParams();
    const std::atomic<float>* rawOf (sv::Param p) const noexcept { return raw[(size_t) p]; }
    void publishMeters() noexcept;
    void processAndMeasure (juce::AudioBuffer<float>& buffer, int channels, int sideChainChannels,
                            const sv::SignalSettings& settings) noexcept;
    void watchSideChain (const juce::AudioBuffer<float>& buffer, int channels, int sideChainChannels, bool external) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VcaProcessor)
};
