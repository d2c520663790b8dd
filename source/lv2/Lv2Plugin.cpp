/*
 * Wraps the processor as an LV2 plugin. The constructor builds the processor for the variant's
 * channel count and reads the host's features, and connect() files each port pointer by the port
 * layout. run() applies changed control ports, copies each input to its output, and then processes
 * the outputs in place, in chunks no longer than the announced block, with the side-chain copied
 * into a buffer of its own. save() and restore() pass the processor's state as one chunk under a
 * mapped key, so both need the URID map feature.
 */
#include "Lv2Plugin.h"
#include "Lv2Variant.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <cstring>
#include <utility>

namespace sv
{
namespace
{
std::unique_ptr<VcaProcessor> makeProcessor (int numChannels)
{
    // The wrapper type is set before construction so the processor sees LV2 while it is built. It
    // is cleared afterwards so processors created later are not tagged.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_LV2;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    auto processor = std::make_unique<VcaProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    // Inputs, outputs and side-chain all have the same channel count.
    processor->setBusesLayout (VcaProcessor::layoutFor (numChannels, numChannels));
    return processor;
}

const void* featureData (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return (*f)->data;
    return nullptr;
}
} // namespace

// The pointer vectors start out null, so run() does nothing until every main input and output has
// been connected. blockChannels holds the outputs first and the side-chain channels after them.
Lv2Plugin::Lv2Plugin (int numChannels, double rate, const LV2_Feature* const* features)
    : processor (makeProcessor (numChannels)),
      layout { processor->getParameters().size(), numChannels },
      portSync (*processor),
      sampleRate (rate),
      inputs ((size_t) numChannels, nullptr),
      sideChainInputs ((size_t) numChannels, nullptr),
      outputs ((size_t) numChannels, nullptr),
      blockChannels ((size_t) (2 * numChannels), nullptr),
      stripDisplay (static_cast<const LV2_Inline_Display*> (featureData (features, inlineDisplay::queueDrawUri)), rate)
{
    readHostFeatures (features);
    // This uses the default block size unless the host's options set maxBlock.
    processor->setRateAndBufferSizeDetails (sampleRate, maxBlock);
}

Lv2Plugin::~Lv2Plugin() = default;

void Lv2Plugin::readHostFeatures (const LV2_Feature* const* features)
{
    const auto* map = static_cast<const LV2_URID_Map*> (featureData (features, LV2_URID__map));
    if (map == nullptr)
        return; // no state, and the default block size

    const auto urid = [map] (const char* uri) { return map->map (map->handle, uri); };
    stateKey = urid (Lv2Variant::stateKey);
    chunkType = urid (LV2_ATOM__Chunk);

    const auto* options = static_cast<const LV2_Options_Option*> (featureData (features, LV2_OPTIONS__options));
    const auto maxLength = urid (LV2_BUF_SIZE__maxBlockLength), intType = urid (LV2_ATOM__Int);
    // The options array ends with an entry whose key is 0 and whose value is null. Only a 32-bit
    // int maxBlockLength with a positive value counts; a value of 1024, for example, sets maxBlock
    // to 1024.
    for (auto* o = options; o != nullptr && (o->key != 0 || o->value != nullptr); ++o)
        if (o->key == maxLength && o->type == intType && o->size == sizeof (int32_t) && o->value != nullptr)
            if (const auto length = *static_cast<const int32_t*> (o->value); length > 0)
                maxBlock = length;
}

void Lv2Plugin::connect (uint32_t port, void* data) noexcept
{
    // parameterAt gives a negative value for ports that are not parameters. The audio input range
    // ends where the outputs begin, and any port outside every range is ignored.
    if (const auto control = layout.parameterAt (port); control >= 0)
        portSync.connect (control, static_cast<const float*> (data));
    else if (port == layout.freeWheeling())
        freeWheeling = static_cast<const float*> (data);
    else if (port == layout.latency())
        latencyOut = static_cast<float*> (data);
    else if (port >= layout.audioIn (0) && port < layout.audioOut (0))
        inputs[port - layout.audioIn (0)] = static_cast<const float*> (data);
    else if (port >= layout.audioOut (0) && port < layout.audioOut (layout.numChannels))
        outputs[port - layout.audioOut (0)] = static_cast<float*> (data);
    else if (port >= layout.sideChainIn (0) && port < layout.sideChainIn (layout.numChannels))
        sideChainInputs[port - layout.sideChainIn (0)] = static_cast<const float*> (data);
}

void Lv2Plugin::activate()
{
    processor->prepareToPlay (sampleRate, maxBlock);
    sideChainCopy.setSize (layout.numChannels, maxBlock);
    // This makes the next run() reset the processor before its first block.
    startFromPorts = true;
}

void Lv2Plugin::deactivate()
{
    processor->releaseResources();
}

void Lv2Plugin::run (uint32_t frames) noexcept
{
    // Ports are applied first so that this very block already hears the new values.
    portSync.applyChangedPorts();
    processor->setNonRealtime (freeWheeling != nullptr && *freeWheeling >= 0.5f);
    if (std::exchange (startFromPorts, false))
        processor->reset(); // allocates nothing

    for (size_t c = 0; c < outputs.size(); ++c)
    {
        // A channel missing either buffer skips the whole run: nothing is processed, no latency is
        // reported and nothing is counted for the display. memmove is used because the host may
        // pass buffers that overlap.
        if (inputs[c] == nullptr || outputs[c] == nullptr)
            return;
        if (inputs[c] != outputs[c])
            std::memmove (outputs[c], inputs[c], frames * sizeof (float));
    }

    // The processor works in place on the host's output buffers, in one block unless the
    // host runs more frames than it said it would.
    const auto channels = outputs.size();
    const auto most = (uint32_t) sideChainCopy.getNumSamples();
    // With maxBlock at 512 and 1200 frames, this processes chunks of 512, 512 and 176. If the
    // plugin was never activated, most is 0 and the outputs keep the copied input.
    for (uint32_t start = 0, count = 0; start < frames && most > 0; start += count)
    {
        count = std::min (frames - start, most);
        for (size_t c = 0; c < channels; ++c)
        {
            blockChannels[c] = outputs[c] + start;
            blockChannels[channels + c] = sideChainCopy.getWritePointer ((int) c);
            // A side-chain port the host left unconnected is fed silence.
            if (sideChainInputs[c] != nullptr)
                std::memcpy (blockChannels[channels + c], sideChainInputs[c] + start, count * sizeof (float));
            else
                std::memset (blockChannels[channels + c], 0, count * sizeof (float));
        }
        // The buffer wraps the pointers without copying any audio, so processing writes straight
        // into the host's output buffers.
        juce::AudioBuffer<float> buffer (blockChannels.data(), (int) blockChannels.size(), (int) count);
        processor->processBlock (buffer, noMidi);
    }

    if (latencyOut != nullptr)
        *latencyOut = (float) processor->getLatencySamples();
    stripDisplay.played (frames);
}

LV2_Inline_Display_Image_Surface* Lv2Plugin::renderInline (uint32_t width, uint32_t maxHeight)
{
    return stripDisplay.render (processor->recentLevels, width, maxHeight);
}

LV2_State_Status Lv2Plugin::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (stateKey == 0)
        return LV2_STATE_ERR_NO_FEATURE;

    portSync.notifyListeners(); // the tree the blob is written from hears of the last port changes
    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    // The blob is plain bytes with no host-specific references, so it is flagged as POD and
    // portable.
    return store (handle, stateKey, blob.getData(), blob.getSize(), chunkType, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2Plugin::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (stateKey == 0)
        return LV2_STATE_ERR_NO_FEATURE;

    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const void* blob = retrieve (handle, stateKey, &size, &type, &flags);
    if (blob == nullptr)
        return LV2_STATE_ERR_NO_PROPERTY;
    // The size limit exists because setStateInformation takes an int size.
    if (type != chunkType || size > (size_t) std::numeric_limits<int>::max())
        return LV2_STATE_ERR_BAD_TYPE;

    processor->setStateInformation (blob, (int) size);
    portSync.takeEveryPortNextRun();
    return LV2_STATE_SUCCESS;
}

} // namespace sv
