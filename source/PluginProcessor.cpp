/*
 * Builds the parameters from sv::parameterTable and runs the compressor. Each block reads the
 * parameters into SignalSettings, scrubs non-finite samples, records the input for the assist,
 * watches the side chain, and processes in parts through the level framer and signal path. It then
 * updates latency if oversampling changed and publishes the meters. State is saved as XML together
 * with the setting slots. A restore raises restorePending, which the audio thread consumes with a
 * reset at the start of its next block. prepareToPlay sizes every component and may start the web
 * view helper before an editor exists.
 */
#include "PluginProcessor.h"
#include "editor/WebUiEditor.h"
#include "StateReader.h"
#include "dsp/InputScrub.h"
#include "dsp/OutputGuard.h"
#include "link/OsGlobalLink.h"

#include <array>
#include <cmath>

namespace
{
using Range = juce::NormalisableRange<float>;

/** Geometric mapping for times and frequencies: the middle of the range is the
    geometric mean of its ends. */
Range logRange (float start, float end)
{
    // e.g. for 20..20000, p = 0.5 maps to 20 * 1000^0.5 ≈ 632. The snapping function only clamps
    // to the ends, so there is no step.
    return { start, end,
             [] (float s, float e, float p) { return s * std::pow (e / s, p); },
             [] (float s, float e, float v) { return std::log (v / s) / std::log (e / s); },
             [] (float s, float e, float v) { return v < s ? s : std::min (v, e); } };
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const sv::ParameterSpec& row)
{
    const juce::ParameterID id { row.id, 0 };
    switch (row.kind)
    {
        case sv::ParameterSpec::Kind::toggle:
            // The bool's default comes from a float: 0.5 or above is on.
            return std::make_unique<juce::AudioParameterBool> (id, row.name, row.defaultValue >= 0.5f);
        case sv::ParameterSpec::Kind::choice:
        {
            juce::StringArray names;
            for (int i = 0; i < row.choices.size; ++i)
                names.add (row.choices.names[i]);
            // The default index is truncated from defaultValue.
            return std::make_unique<juce::AudioParameterChoice> (id, row.name, names, (int) row.defaultValue);
        }
        case sv::ParameterSpec::Kind::number:
            // Falls through to the float parameter below.
            break;
    }
    // Geometric rows get logRange with no step; all other rows are linear with row.step as the
    // interval.
    const auto range = row.scale == sv::ParameterSpec::Scale::geometric ? logRange (row.minimum, row.maximum)
                                                                         : Range { row.minimum, row.maximum, row.step };
    return std::make_unique<juce::AudioParameterFloat> (id, row.name, range, row.defaultValue,
                                                        juce::AudioParameterFloatAttributes().withLabel (row.unit));
}

// The ratio choices' names are the ratios.
constexpr auto ratioTable = [] {
    // Evaluated at compile time: each choice name's leading number becomes its ratio, in the
    // names' order.
    constexpr auto& names = sv::spec (sv::Param::ratio).choices;
    std::array<float, (size_t) names.size> ratios {};
    for (size_t i = 0; i < ratios.size(); ++i)
        ratios[i] = sv::leadingNumber (names.names[i]);
    return ratios;
}();

// Truncates, so a raw 2.9 gives 2. Relaxed loads give each value by itself, with no order between
// parameters.
int toIndex (const std::atomic<float>* raw) noexcept { return (int) raw->load (std::memory_order_relaxed); }
float value (const std::atomic<float>* raw) noexcept { return raw->load (std::memory_order_relaxed); }

} // namespace

VcaProcessor::VcaProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withInput ("Side Chain", juce::AudioChannelSet::stereo(), false)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMS", makeLayout()),
      raw (lookUpRawParams())
{
    // The first instance of the process brings up the link to other processes' choice.
    sv::OsGlobalLink::instance();
}

VcaProcessor::~VcaProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout VcaProcessor::makeLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The layout's parameter order follows parameterTable.
    for (const auto& row : sv::parameterTable)
        layout.add (makeParameter (row));
    return layout;
}

float VcaProcessor::ratioForChoice (float rawChoice) noexcept
{
    // Truncate, then clamp: -1 gives entry 0, 2.7 gives entry 2, 99 gives the last.
    return ratioTable[(size_t) juce::jlimit (0, (int) ratioTable.size() - 1, (int) rawChoice)];
}

VcaProcessor::RawParams VcaProcessor::lookUpRawParams()
{
    RawParams found {};
    // Indexed by row.param, so rawOf needs no string lookup on the audio thread.
    for (const auto& row : sv::parameterTable)
        found[(size_t) row.param] = apvts.getRawParameterValue (row.id);
    return found;
}

juce::AudioProcessor::BusesLayout VcaProcessor::layoutFor (int channels, int sideChainChannels)
{
    const auto setOf = [] (int count) {
        // 0 or less disables the bus; 1 gives mono and 2 gives stereo.
        return count <= 0 ? juce::AudioChannelSet::disabled() : juce::AudioChannelSet::canonicalChannelSet (count);
    };
    BusesLayout layout;
    layout.inputBuses.add (setOf (channels), setOf (sideChainChannels));
    layout.outputBuses.add (setOf (channels));
    return layout;
}

bool VcaProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto monoOrStereo = [] (const juce::AudioChannelSet& set) {
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    };
    const auto& in = layouts.getMainInputChannelSet();
    const auto sideChain = layouts.getChannelSet (true, 1);
    // Main input and output must match and be mono or stereo. The side chain is checked by itself:
    // off, mono or stereo, so a mono main with a stereo side chain passes.
    return in == layouts.getMainOutputChannelSet() && monoOrStereo (in)
        && (sideChain.isDisabled() || monoOrStereo (sideChain));
}

juce::AudioProcessorEditor* VcaProcessor::createEditor()
{
    return new WebUiEditor (*this);
}

//==============================================================================
const juce::String VcaProcessor::getProgramName (int index)
{
    if (index == 0)
        return sv::defaultProgramName;
    // Programs 1..numFactoryPresets map to factoryPresets[index - 1]; a negative or larger index
    // gives "".
    return juce::isPositiveAndNotGreaterThan (index, sv::numFactoryPresets) ? sv::factoryPresets[index - 1].name : "";
}

//==============================================================================
void VcaProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    // The slots are written into the copied tree so they are saved alongside the parameters.
    settingSlots.write (state);
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void VcaProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto tree = StateReader::read (data, sizeInBytes);
    // Data that does not read as a valid tree leaves parameters and slots unchanged.
    if (! tree.isValid())
        return;
    settingSlots.read (tree);
    apvts.replaceState (tree);
    // The release store pairs with the acquire exchange in processBlock.
    restorePending.store (true, std::memory_order_release);
}

//==============================================================================
void VcaProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    publishedSampleRate = newSampleRate;
    // At least 16 samples, whatever the host reports.
    preparedBlock = std::max (maximumBlockSize, 16);

    signalPath.prepare (newSampleRate, preparedBlock, getMainBusNumInputChannels(), readSettings());
    // Recorded so processBlock reports latency again only when the oversampling index changes.
    latencyOsIndex = signalPath.getOversamplingIndex();
    setLatencySamples (signalPath.getLatencySamples());

    levelFramer.prepare (newSampleRate, preparedBlock);
    assistRecorder.prepare (newSampleRate);
    sideChainWatch.prepare (newSampleRate);
    publishMeters();
    startEditorHelperAhead();
}

// A plug-in prepared to play live on a desktop is likely to have its editor opened: the
// web view helper starts now, so that the first editor does not wait for it to come up.
// Offline renders, the command line and tests (no plug-in format) start nothing.
void VcaProcessor::startEditorHelperAhead()
{
    // Needs a plug-in format, live processing and a non-empty DISPLAY variable.
    const bool editorLikely = wrapperType != wrapperType_Undefined && ! isNonRealtime()
                              && juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
    if (! editorLikely || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    // A weak pointer, so the queued call does not keep the helper alive; if no owner remains when
    // it runs, it does nothing.
    juce::MessageManager::callAsync ([helper = std::weak_ptr<sv::SharedHelper> (webViewHelper)] {
        if (const auto shared = helper.lock())
            shared->warmUp (&WebUiEditor::provide);
    });
}

// Any thread the host resets from, and the audio thread after a guard trip: allocates nothing.
void VcaProcessor::reset()
{
    // Resets to the parameters as they stand now.
    signalPath.reset (readSettings());
    levelFramer.reset();
    publishMeters();
}

sv::SignalSettings VcaProcessor::readSettings() const noexcept
{
    sv::SignalSettings s;
    s.inputGainDb = value (rawOf (sv::Param::inputGain));
    s.outputGainDb = value (rawOf (sv::Param::outputGain));
    s.thresholdDb = value (rawOf (sv::Param::threshold));
    s.ratio = ratioForChoice (value (rawOf (sv::Param::ratio)));
    s.attackMs = value (rawOf (sv::Param::attack));
    s.releaseMs = value (rawOf (sv::Param::release));
    s.autoRelease = value (rawOf (sv::Param::releaseAuto)) >= 0.5f;
    s.scHpFreqHz = value (rawOf (sv::Param::scHpFreq));
    s.wetShare = value (rawOf (sv::Param::mixWetDry));
    s.osLiveIndex = toIndex (rawOf (sv::Param::osLive));
    s.osRenderIndex = toIndex (rawOf (sv::Param::osRender));
    s.osGlobal = value (rawOf (sv::Param::osGlobal)) >= 0.5f;
    s.nonRealtime = isNonRealtime();
    // A source index of 1 or above means an external side chain.
    s.externalSideChain = toIndex (rawOf (sv::Param::scSource)) >= 1;
    s.listen = value (rawOf (sv::Param::scListen)) >= 0.5f;
    // Percent to share: 100 gives 1.0.
    s.stereoLink = value (rawOf (sv::Param::stereoLink)) / 100.0f;
    return s;
}

void VcaProcessor::publishMeters() noexcept
{
    meterGrDb = signalPath.getGainReductionDb();
    // Mean square floored at 1e-12, so the floor is -120 dB; e.g. 0.25 gives about -6.02 dB.
    meterInDb = 10.0f * std::log10 (std::max ((float) signalPath.getInMeanSquare(), 1e-12f));
    meterOutDb = 10.0f * std::log10 (std::max ((float) signalPath.getOutMeanSquare(), 1e-12f));
}

//==============================================================================
// Audio thread: allocates nothing, locks nothing.
void VcaProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    // The main bus's channels come first, then the side chain's if its bus is enabled;
    // the guard watches what goes out, the main bus.
    const int n = buffer.getNumSamples();
    // Asks for at least one channel from the main bus, but never more than the buffer holds.
    const int channels = std::min (buffer.getNumChannels(), std::max (getMainBusNumInputChannels(), 1));
    const int sideChainChannels = std::min (buffer.getNumChannels() - channels, getChannelCountOfBus (true, 1));
    // A non-owning view of the main bus's channels, which come first in the buffer.
    juce::AudioBuffer<float> mainBus (buffer.getArrayOfWritePointers(), channels, n);
    // The scope covers everything below, including the early return; on a trip it calls reset().
    const sv::OutputGuard::Scope guard (guardTrips, mainBus, [this] { reset(); });

    // Consumed before any processing, so this block starts from the restored settings.
    if (restorePending.exchange (false, std::memory_order_acquire))
        reset();

    // Placed after the restore check, so an empty block still consumes a pending restore.
    if (channels == 0 || n == 0)
        return;
    // Both main and side chain channels are scrubbed before anything reads them.
    for (int c = 0; c < channels + sideChainChannels; ++c)
        sv::InputScrub::replaceNonFinite (buffer.getWritePointer (c), n);

    // Captured after scrubbing but before processing, so the assist records the unprocessed input.
    assistRecorder.capture (mainBus);
    const auto settings = readSettings();
    watchSideChain (buffer, channels, sideChainChannels, settings.externalSideChain);
    processAndMeasure (buffer, channels, sideChainChannels, settings);

    if (signalPath.getOversamplingIndex() != latencyOsIndex)
    {
        latencyOsIndex = signalPath.getOversamplingIndex();
        setLatencySamples (signalPath.getLatencySamples());
    }
    publishMeters();
}

// Audio thread. The signal path runs in parts no longer than the level history's
// scratch, so a host block beyond the prepared maximum is measured as well.
void VcaProcessor::processAndMeasure (juce::AudioBuffer<float>& buffer, int channels, int sideChainChannels,
                                      const sv::SignalSettings& settings) noexcept
{
    const int n = buffer.getNumSamples();
    for (int start = 0, count = 0; start < n; start += count)
    {
        // e.g. maxBlock 512 and n = 1200 give parts of 512, 512 and 176.
        count = std::min (levelFramer.maxBlock(), n - start);
        // A view of the part: the framework keeps its few channel pointers in place, no allocation.
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), channels + sideChainChannels, start, count);
        levelFramer.takeInput (part.getArrayOfReadPointers(), channels, count, settings.inputGain());
        signalPath.process (part.getArrayOfWritePointers(), channels, count, settings, levelFramer.gains(),
                            { part.getArrayOfReadPointers() + channels, sideChainChannels });
        levelFramer.takeOutput (part.getArrayOfReadPointers(), channels, count, levelHistory, recentLevels);
    }
}

// Audio thread. The block's peaks are read only while the detector listens to the side
// chain, so the default path pays nothing for the watch.
void VcaProcessor::watchSideChain (const juce::AudioBuffer<float>& buffer, int channels, int sideChainChannels,
                                   bool external) noexcept
{
    const int n = buffer.getNumSamples();
    const auto peakOf = [&] (int first, int count) {
        float peak = 0.0f;
        for (int c = first; c < first + count; ++c)
            peak = std::max (peak, buffer.getMagnitude (c, 0, n));
        return peak;
    };
    // With internal detection no peaks are computed; the watch is only told it is off, along with
    // the block length.
    if (external)
        sideChainWatch.feed (true, peakOf (0, channels), peakOf (channels, sideChainChannels), n);
    else
        sideChainWatch.feed (false, 0.0f, 0.0f, n);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Returned to the plug-in wrapper, which owns it.
    return new VcaProcessor();
}
