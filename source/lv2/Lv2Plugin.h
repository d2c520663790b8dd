#pragma once

#include "ControlPortSync.h"
#include "Lv2InlineDisplay.h"
#include "Lv2MessageThread.h"
#include "Lv2PortLayout.h"
#include "PluginProcessor.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <memory>
#include <vector>

namespace sv
{

/** One LV2 plug-in instance: a VcaProcessor driven through the ports of Lv2PortLayout.
    Control ports reach the parameters through ControlPortSync; the state extension
    carries the processor's state blob. The side-chain ports feed the processor's
    side-chain bus; one the host leaves unconnected reads as silence. A host with Ardour's
    inline display gets a picture of the recent gain reduction for its mixer strip. */
class Lv2Plugin
{
public:
    Lv2Plugin (int numChannels, double sampleRate, const LV2_Feature* const* features);
    ~Lv2Plugin();

    void connect (uint32_t port, void* data) noexcept;
    void activate();
    void deactivate();

    /** Audio thread: no allocation, no lock. */
    void run (uint32_t frames) noexcept;

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    /** The inline display's picture (Lv2InlineDisplay::render): off the audio thread. */
    LV2_Inline_Display_Image_Surface* renderInline (uint32_t width, uint32_t maxHeight);

    VcaProcessor& getProcessor() noexcept { return *processor; }
    ControlPortSync& getPortSync() noexcept { return portSync; }
    const Lv2PortLayout& getLayout() const noexcept { return layout; }

    /** The block size prepared when the host does not tell its largest. */
    static constexpr int fallbackMaxBlock = 4096;

private:
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    Lv2MessageThread::Owner messageThread;
    std::unique_ptr<VcaProcessor> processor;
    Lv2PortLayout layout;
    ControlPortSync portSync;
    double sampleRate;
    int maxBlock = fallbackMaxBlock;
    std::vector<const float*> inputs, sideChainInputs;
    std::vector<float*> outputs;
    // The block the processor is handed: the outputs (processed in place), then a copy of
    // the side chain, which the processor may clean and the host's port must not see.
    juce::AudioBuffer<float> sideChainCopy;
    std::vector<float*> blockChannels;
    float* latencyOut = nullptr;
    const float* freeWheeling = nullptr;
    // Set by activate(): the first run() starts from its port values (a session's, a
    // preset's) as from a fresh preparation, rather than gliding to them from the defaults.
    bool startFromPorts = false;
    juce::MidiBuffer noMidi;
    Lv2InlineDisplay stripDisplay;
    LV2_URID stateKey = 0, chunkType = 0;

    void readHostFeatures (const LV2_Feature* const* features);
};

} // namespace sv
