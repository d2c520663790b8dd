#include "PluginProcessor.h"
#include "PluginEditor.h"
#include "StateReader.h"
#include "dsp/InputScrub.h"
#include "dsp/OutputGuard.h"
#include "link/OsGlobalLink.h"

#include <cmath>

namespace
{
using Range = juce::NormalisableRange<float>;

/** Geometric mapping for times and frequencies: the middle of the range is the
    geometric mean of its ends. */
Range logRange (float start, float end)
{
    return { start, end,
             [] (float s, float e, float p) { return s * std::pow (e / s, p); },
             [] (float s, float e, float v) { return std::log (v / s) / std::log (e / s); },
             [] (float s, float e, float v) { return v < s ? s : std::min (v, e); } };
}

std::unique_ptr<juce::AudioParameterFloat> floatParam (const char* id, const char* name, Range range,
                                                       float defaultValue, const char* unit)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 0 }, name, range, defaultValue,
                                                        juce::AudioParameterFloatAttributes().withLabel (unit));
}

std::unique_ptr<juce::AudioParameterChoice> choiceParam (const char* id, const char* name,
                                                         juce::StringArray choices, int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 0 }, name, choices, defaultIndex);
}

std::unique_ptr<juce::AudioParameterBool> boolParam (const char* id, const char* name)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 0 }, name, false);
}

constexpr float ratioTable[] = { 1.5f, 2.0f, 4.0f, 8.0f, 10.0f };

int toIndex (const std::atomic<float>* raw) noexcept { return (int) raw->load (std::memory_order_relaxed); }
float value (const std::atomic<float>* raw) noexcept { return raw->load (std::memory_order_relaxed); }

} // namespace

VcaProcessor::VcaProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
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
    const Range gainRange { -24.0f, 24.0f, 0.1f };
    return {
        floatParam ("inputGain", "Input Gain", gainRange, 0.0f, "dB"),
        floatParam ("outputGain", "Output Gain", gainRange, 0.0f, "dB"),
        floatParam ("threshold", "Threshold", { -48.0f, 0.0f, 0.1f }, -18.0f, "dB"),
        floatParam ("attack", "Attack", logRange (0.1f, 100.0f), 5.0f, "ms"),
        floatParam ("release", "Release", logRange (50.0f, 2000.0f), 200.0f, "ms"),
        boolParam ("releaseAuto", "Release Auto"),
        floatParam ("scHpFreq", "SC HP Filter", logRange (20.0f, 500.0f), 20.0f, "Hz"),
        choiceParam ("ratio", "Ratio", { "1.5", "2", "4", "8", "10" }, 2),
        floatParam ("mixWetDry", "Mix", { 0.0f, 1.0f, 0.001f }, 1.0f, ""),
        choiceParam ("osLive", "Oversampling (Live)", { "Off", "2x", "4x", "8x", "16x" }, 2),
        choiceParam ("osRender", "Oversampling (Render)", { "Off", "2x", "4x", "8x", "16x", "32x", "64x", "128x" }, 4),
        boolParam ("osGlobal", "Oversampling Global"),
        choiceParam ("vuRef", "0 VU Ref", { "-18 dBFS", "-21 dBFS", "-24 dBFS", "-27 dBFS", "-30 dBFS" }, 0),
        choiceParam ("assistDepth", "ASSIST Depth", { "Mild", "Moderate", "Aggressive" }, 1),
    };
}

float VcaProcessor::ratioForChoice (float rawChoice) noexcept
{
    return ratioTable[juce::jlimit (0, 4, (int) rawChoice)];
}

VcaProcessor::RawParams VcaProcessor::lookUpRawParams()
{
    auto get = [this] (const char* id) { return apvts.getRawParameterValue (id); };
    return { get ("inputGain"), get ("outputGain"), get ("threshold"), get ("attack"),
             get ("release"), get ("releaseAuto"), get ("scHpFreq"), get ("ratio"),
             get ("mixWetDry"), get ("osLive"), get ("osRender"), get ("osGlobal") };
}

bool VcaProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& in = layouts.getMainInputChannelSet();
    return in == layouts.getMainOutputChannelSet()
        && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

juce::AudioProcessorEditor* VcaProcessor::createEditor()
{
    return new WebUiEditor (*this);
}

//==============================================================================
void VcaProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void VcaProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto tree = StateReader::read (data, sizeInBytes);
    if (! tree.isValid())
        return;
    apvts.replaceState (tree);
    restorePending.store (true, std::memory_order_release);
}

//==============================================================================
void VcaProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    publishedSampleRate = newSampleRate;
    preparedBlock = std::max (maximumBlockSize, 16);

    signalPath.prepare (newSampleRate, preparedBlock, getTotalNumInputChannels(), readSettings());
    latencyOsIndex = signalPath.getOversamplingIndex();
    setLatencySamples (signalPath.getLatencySamples());

    assistRecorder.prepare (newSampleRate);
    publishMeters();
    startEditorHelperAhead();
}

// A plug-in prepared to play live on a desktop is likely to have its editor opened: the
// web view helper starts now, so that the first editor does not wait for it to come up.
// Offline renders, the command line and tests (no plug-in format) start nothing.
void VcaProcessor::startEditorHelperAhead()
{
    const bool editorLikely = wrapperType != wrapperType_Undefined && ! isNonRealtime()
                              && juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
    if (! editorLikely || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    juce::MessageManager::callAsync ([helper = std::weak_ptr<sv::SharedHelper> (webViewHelper)] {
        if (const auto shared = helper.lock())
            shared->warmUp (&WebUiEditor::provide);
    });
}

// Any thread the host resets from, and the audio thread after a guard trip: allocates nothing.
void VcaProcessor::reset()
{
    signalPath.reset (readSettings());
    publishMeters();
}

sv::SignalSettings VcaProcessor::readSettings() const noexcept
{
    sv::SignalSettings s;
    s.inputGainDb = value (raw.inputGain);
    s.outputGainDb = value (raw.outputGain);
    s.thresholdDb = value (raw.threshold);
    s.ratio = ratioForChoice (value (raw.ratio));
    s.attackMs = value (raw.attack);
    s.releaseMs = value (raw.release);
    s.autoRelease = value (raw.releaseAuto) >= 0.5f;
    s.scHpFreqHz = value (raw.scHpFreq);
    s.wetShare = value (raw.mixWetDry);
    s.osLiveIndex = toIndex (raw.osLive);
    s.osRenderIndex = toIndex (raw.osRender);
    s.osGlobal = value (raw.osGlobal) >= 0.5f;
    s.nonRealtime = isNonRealtime();
    return s;
}

void VcaProcessor::publishMeters() noexcept
{
    meterGrDb = signalPath.getGainReductionDb();
    meterInDb = 10.0f * std::log10 (std::max ((float) signalPath.getInMeanSquare(), 1e-12f));
    meterOutDb = 10.0f * std::log10 (std::max ((float) signalPath.getOutMeanSquare(), 1e-12f));
}

//==============================================================================
// Audio thread: allocates nothing, locks nothing.
void VcaProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    const sv::OutputGuard::Scope guard (guardTrips, buffer, [this] { reset(); });

    if (restorePending.exchange (false, std::memory_order_acquire))
        reset();

    const int channels = buffer.getNumChannels(), n = buffer.getNumSamples();
    if (channels == 0 || n == 0)
        return;
    for (int c = 0; c < channels; ++c)
        sv::InputScrub::replaceNonFinite (buffer.getWritePointer (c), n);

    assistRecorder.capture (buffer);
    signalPath.process (buffer.getArrayOfWritePointers(), channels, n, readSettings());

    if (signalPath.getOversamplingIndex() != latencyOsIndex)
    {
        latencyOsIndex = signalPath.getOversamplingIndex();
        setLatencySamples (signalPath.getLatencySamples());
    }
    publishMeters();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VcaProcessor();
}
