#include "PluginProcessor.h"
#include "PluginEditor.h"
#include "dsp/DecayingSum.h"
#include "dsp/InputScrub.h"
#include "dsp/VectorMath.h"
#include "dsp/OutputGuard.h"
#include "link/OsGlobalLink.h"

#include <cmath>
#include <cstring>
#include <string_view>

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
float dbToGain (float db) noexcept { return std::pow (10.0f, db * 0.05f); }

/** A stored value that is not a finite number would reach the audio thread unclamped
    (range clamping lets NaN through), so it is dropped and the parameter falls back
    to its default like a missing value. */
void dropNonFiniteValues (juce::ValueTree& tree)
{
    for (auto child : tree)
    {
        const auto v = child.getProperty ("value");
        if (! v.isVoid() && ! std::isfinite ((double) v))
            child.removeProperty ("value", nullptr);
    }
}

/** A stretch of XML text that may hold any character, and the reader's way to its end. */
struct SkippedSection
{
    std::string_view open, close;

    bool opensAt (std::string_view text, size_t i) const { return text.substr (i, open.size()) == open; }

    /** Just past the close of the section opening at i, or npos if it is never closed. */
    size_t endFrom (std::string_view text, size_t i) const
    {
        const auto at = text.find (close, i + open.size());
        return at == std::string_view::npos ? at : at + close.size();
    }
};

constexpr SkippedSection comment { "<!--", "-->" };
constexpr SkippedSection cdata { "<![CDATA[", "]]>" };
constexpr SkippedSection instruction { "<?", "?>" };

/** A '<' inside a start or end tag is never XML, and the framework's XML reader loops
    forever on one (a corrupt project would freeze the host). Comments, processing
    instructions and CDATA may hold any character and are skipped whole. */
bool tagsAreClosedBeforeTheNextOpens (std::string_view text)
{
    size_t i = 0;
    while ((i = text.find ('<', i)) != std::string_view::npos)
    {
        if (const auto* section = comment.opensAt (text, i)       ? &comment
                                  : cdata.opensAt (text, i)       ? &cdata
                                  : instruction.opensAt (text, i) ? &instruction
                                                                  : nullptr)
        {
            i = section->endFrom (text, i);
            if (i == std::string_view::npos)
                return false;
            continue;
        }

        char quote = 0;
        for (++i; i < text.size(); ++i)
        {
            const char c = text[i];
            if (quote != 0)
                quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '<')
                return false;
            else if (c == '>')
                break;
        }
        if (i >= text.size())
            return false;
    }
    return true;
}

/** text.find (needle, start) that remembers its last answer: a search starting inside
    the stretch already searched costs nothing, so searches from ever later starts stay
    linear in the text. */
class ForwardSearch
{
public:
    ForwardSearch (std::string_view textToSearch, std::string_view needleToFind)
        : text (textToSearch), needle (needleToFind) {}

    size_t from (size_t start)
    {
        if (start < searchedFrom || start > found)
        {
            searchedFrom = start;
            found = text.find (needle, start);
        }
        return found;
    }

private:
    std::string_view text, needle;
    size_t searchedFrom = std::string_view::npos, found = 0;
};

/** Between child elements the framework's XML reader skips white space, comments and
    processing instructions, and when text follows an instruction, steps back to it to
    read that text; its text reader stops at once at the instruction's '<', so it loops
    forever. Each instruction must therefore lead, past white space and comments, to
    markup or to the end (a following instruction is checked in its turn). This looks at
    every "<?", quoted or not: after a syntax error the reader carries on where a quote
    may not close. Instructions sharing one end share one check, so the work is linear. */
bool instructionsAreFollowedByMarkup (std::string_view text)
{
    constexpr auto npos = std::string_view::npos;
    ForwardSearch instructionEnds (text, instruction.close), commentEnds (text, comment.close);
    auto checkedEnd = npos;
    for (auto i = text.find (instruction.open); i != npos; i = text.find (instruction.open, i + 1))
    {
        auto at = instructionEnds.from (i + instruction.open.size());
        if (at == npos)
            return true; // never closed: the reader runs out of text inside it
        if (at == checkedEnd)
            continue;
        checkedEnd = at;

        at += instruction.close.size();
        while ((at = text.find_first_not_of (" \t\n\v\f\r", at)) != npos && comment.opensAt (text, at))
        {
            at = commentEnds.from (at + comment.open.size());
            if (at == npos)
                break;
            at += comment.close.size();
        }
        if (at != npos && text[at] != '<')
            return false;
    }
    return true;
}

/** The framework's XML reader can walk past the end of text that holds malformed UTF-8
    (a lone lead byte at the end) and can hang on a '<' inside a tag or on text after a
    processing instruction, so such text is refused before it is parsed, like any other
    text that is not XML. */
bool textIsSafeToParse (const void* data, int size)
{
    if (size < 9)
        return true; // too short: the framework refuses it by itself
    const auto* bytes = static_cast<const char*> (data);
    const int length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length < 1)
        return true;
    const auto available = (size_t) std::min (length, size - 8);
    const std::string_view text (bytes + 8, ::strnlen (bytes + 8, available));
    return juce::CharPointer_UTF8::isValidString (bytes + 8, (int) available)
        && tagsAreClosedBeforeTheNextOpens (text)
        && instructionsAreFollowedByMarkup (text);
}
} // namespace

VcaProcessor::VcaProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMS", makeLayout()),
      raw (lookUpRawParams())
{
    // Room for two channels from the start, so a block that arrives before any
    // preparation never reads an empty history.
    dryHistory.assign (2 * dryHistorySize, 0.0f);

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
    if (! textIsSafeToParse (data, sizeInBytes))
        return;
    if (const auto xml = getXmlFromBinary (data, sizeInBytes))
    {
        auto tree = juce::ValueTree::fromXml (*xml);
        if (! tree.isValid())
            return;
        dropNonFiniteValues (tree);
        apvts.replaceState (tree);
    }
}

//==============================================================================
void VcaProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    publishedSampleRate = newSampleRate;

    const int block = std::max (maximumBlockSize, 16);
    const int inCh = getTotalNumInputChannels();
    preparedBlock = block;

    audioRack.prepare (newSampleRate, block, std::max (inCh, 1));
    detectorRack.prepare (newSampleRate, block, std::max (inCh, 2));
    selectOversampling();
    latencyOsIndex = audioRack.getIndex();
    setLatencySamples (audioRack.latencySamples());

    scHpf.prepare (newSampleRate, std::max (inCh, 2));

    const int rampLength = (int) std::floor (newSampleRate * 0.02);
    for (auto* ramp : { &inGainSmoothed, &outGainSmoothed, &mixSmoothed })
        ramp->setRampLength (rampLength);

    if (scBuffer.getNumChannels() != std::max (inCh, 2) || scBuffer.getNumSamples() != block)
        scBuffer.setSize (std::max (inCh, 2), block);
    if (dryBuffer.getNumChannels() != std::max (inCh, 1) || dryBuffer.getNumSamples() != block)
        dryBuffer.setSize (std::max (inCh, 1), block);
    if (hostRateScratch.getNumSamples() != block)
        hostRateScratch.setSize (3, block);

    dryHistory.assign ((size_t) std::max (inCh, 2) * dryHistorySize, 0.0f);

    // Same size keeps the storage, so an analysis reading it meanwhile never sees freed memory.
    captureArmed.store (false, std::memory_order_release);
    captureRate = newSampleRate;
    const auto captureSize = (size_t) std::max ((int) (newSampleRate * 14.0), 1);
    captureMono.assign (captureSize, 0.0f);
    captureMeanSquare.assign (captureSize, 0.0f);
    captureWritePos = 0;
    capturePeak = 0.0f;

    reset();
}

// Any thread the host resets from, and the audio thread after a guard trip: allocates nothing.
void VcaProcessor::reset()
{
    audioRack.reset();
    detectorRack.reset();
    kernel.reset();
    scHpf.reset();
    dcBlocker.reset();

    inGainSmoothed.setCurrentAndTarget (std::pow (10.0f, value (raw.inputGain) / 20.0f));
    outGainSmoothed.setCurrentAndTarget (std::pow (10.0f, value (raw.outputGain) / 20.0f));
    mixSmoothed.setCurrentAndTarget (value (raw.mixWetDry));
    std::fill (dryHistory.begin(), dryHistory.end(), 0.0f);

    inMeanSquare = outMeanSquare = 0.0;
    meterGrDb = 0.0f;
    grBallisticDb = 0.0f;
    grHoldSec = 0.0;
}

void VcaProcessor::selectOversampling() noexcept
{
    const int live = toIndex (raw.osLive), render = toIndex (raw.osRender);
    const bool global = value (raw.osGlobal) >= 0.5f, offline = isNonRealtime();
    audioRack.selectIndex (live, render, global, offline);
    detectorRack.selectIndex (live, render, global, offline);

    // Another instance may publish between the two selections; the two paths must run
    // at the same rate, so the detector follows the audio rack.
    detectorRack.matchIndex (audioRack.getIndex());
}

//==============================================================================
// Audio thread: allocates nothing, locks nothing.
void VcaProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    const sv::OutputGuard::Scope guard (guardTrips, buffer, [this] { reset(); });

    const int n = buffer.getNumSamples();
    if (buffer.getNumChannels() == 0 || n == 0)
        return;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        sv::InputScrub::replaceNonFinite (buffer.getWritePointer (c), n);

    // Hosts may exceed the prepared maximum; slices keep the oversamplers within their size.
    const int slice = preparedBlock > 0 ? preparedBlock : n;
    for (int start = 0; start < n; start += slice)
    {
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                       start, std::min (slice, n - start));
        processSlice (part);
    }
}

// Audio thread: no allocation, no lock. Records the block as the host delivered it.
void VcaProcessor::captureInput (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int c = buffer.getNumChannels(), n = buffer.getNumSamples();
    if (c < 1 || ! captureArmed.load (std::memory_order_relaxed))
        return;

    // A new pass number means a (re)start since the last store: begin from nothing,
    // whatever the position and peak hold.
    const unsigned pass = capturePass.load (std::memory_order_acquire);
    const bool samePass = pass == captureWritePass.load (std::memory_order_relaxed);
    const int pos = samePass ? captureWritePos.load (std::memory_order_relaxed) : 0;
    float peak = samePass ? capturePeak.load (std::memory_order_relaxed) : 0.0f;
    const int size = (int) captureMono.size();
    if (n < 1 || pos >= size)
        return;

    const float* x0 = buffer.getReadPointer (0);
    const float* x1 = c != 1 ? buffer.getReadPointer (1) : nullptr;
    const float w = 1.0f / (float) std::min (c, 2);
    const int count = std::min (n, size - pos);
    for (int i = 0; i < count; ++i)
    {
        float s = x0[i], q = x0[i] * x0[i];
        peak = std::max (peak, std::abs (x0[i]));
        if (x1 != nullptr)
        {
            s += x1[i];
            q += x1[i] * x1[i];
            peak = std::max (peak, std::abs (x1[i]));
        }
        captureMono[(size_t) (pos + i)] = w * s;
        captureMeanSquare[(size_t) (pos + i)] = w * q;
    }
    capturePeak.store (peak, std::memory_order_relaxed);
    captureWritePos.store (pos + count, std::memory_order_release);
    captureWritePass.store (pass, std::memory_order_release);
}

int VcaProcessor::capturedSamples() const noexcept
{
    // Reading the pass first: a matching pass makes the position that came with it
    // (or a later one of the same pass) visible.
    if (captureWritePass.load (std::memory_order_acquire) != capturePass.load (std::memory_order_relaxed))
        return 0;
    return captureWritePos.load (std::memory_order_acquire);
}

// Audio thread. Keeps the last dryHistorySize samples of the channel's dry signal.
void VcaProcessor::rememberDry (int channel, const float* dry, int n) noexcept
{
    float* history = dryHistory.data() + dryHistorySize * channel;
    const int kept = std::max (dryHistorySize - n, 0);
    std::copy (history + dryHistorySize - kept, history + dryHistorySize, history);
    std::copy (dry + n - (dryHistorySize - kept), dry + n, history + kept);
}

void VcaProcessor::processSlice (juce::AudioBuffer<float>& buffer) noexcept
{
    const int ch = buffer.getNumChannels(), n = buffer.getNumSamples();
    const int cu = std::min ({ ch, 2, audioRack.getNumChannels() });

    if (scBuffer.getNumSamples() < n || dryBuffer.getNumChannels() < cu)
    {
        scBuffer.setSize (2, n, false, false, true);
        dryBuffer.setSize (cu, n, false, false, true);
        hostRateScratch.setSize (3, n, false, false, true);
    }

    selectOversampling();
    const int osIndex = audioRack.getIndex();
    if (osIndex != latencyOsIndex)
    {
        latencyOsIndex = osIndex;
        setLatencySamples (audioRack.latencySamples());
    }

    const double osRate = sampleRate * (1 << osIndex);
    const bool autoRelease = value (raw.releaseAuto) >= 0.5f;
    auto& kp = kernelParams;
    kp.rmsDetect = false;
    kp.rmsCoef = 0.0f;
    kp.kneeDb = 6.0f;
    kp.slope = 1.0f / ratioForChoice (value (raw.ratio));
    kp.thresholdDb = value (raw.threshold);
    kp.feedback = false;
    kp.attackCoef = sv::timeToCoef (value (raw.attack) * 0.001, osRate);
    kp.releaseCoefDeep = sv::timeToCoef (autoRelease ? 0.25 * 0.6 : value (raw.release) * 0.001, osRate);
    kp.releaseCoefShallow = sv::timeToCoef (autoRelease ? 3.0 * 0.6 : value (raw.release) * 0.001, osRate);
    kp.releaseBlendDb = 6.0f;
    kp.outSmoothCoef = 0.0f;
    kp.coefGlideSamples = sv::coefGlideSamplesAt (osRate);
    kp.smoothCoefs = true;

    dcBlocker.setRate (osRate);
    const float meterCoef = (float) std::exp (-1.0 / (sampleRate * 0.065));

    inGainSmoothed.setTarget (dbToGain (value (raw.inputGain)));
    outGainSmoothed.setTarget (dbToGain (value (raw.outputGain)));
    mixSmoothed.setTarget (value (raw.mixWetDry));

    captureInput (buffer);

    float* const* io = buffer.getArrayOfWritePointers();
    // The gains come from the ramp first, into the array that then takes what the meter
    // integrates: the mean square over the channels, scaled for the meter's one-pole.
    // A steady unity gain changes nothing and is skipped.
    const auto& vector = sv::vectorKernels();
    const float meterWeight = (1.0f - meterCoef) * (cu == 2 ? 0.5f : 1.0f);
    auto applyGain = [&] (sv::LinearRamp& ramp, float* meterTerm) {
        const bool unity = ! ramp.isRamping() && ramp.getTarget() == 1.0f;
        if (! unity)
            ramp.fill (meterTerm, n);
        vector.applyGain (io[0], cu == 2 ? io[1] : nullptr, unity ? nullptr : meterTerm, meterTerm, meterWeight, n);
    };

    applyGain (inGainSmoothed, hostRateScratch.getWritePointer (0));

    // A fully wet mix needs no copy of the dry block, only its end for the history.
    const bool fullyWet = ! mixSmoothed.isRamping() && mixSmoothed.getTarget() == 1.0f;
    for (int c = 0; c < cu; ++c)
        if (fullyWet)
            rememberDry (c, io[c], n);
        else
            dryBuffer.copyFrom (c, 0, buffer, c, 0, n);

    scHpf.setCutoff (value (raw.scHpFreq));
    const bool detectorReadsAudio = detectorFeed.shareAudio (audioRack, detectorRack, ! scHpf.isEnabled(), n, cu);
    if (! detectorReadsAudio)
    {
        scBuffer.copyFrom (0, 0, buffer, 0, 0, n);
        scBuffer.copyFrom (1, 0, buffer, std::min (cu - 1, 1), 0, n);
        scHpf.process (scBuffer, n);
    }

    juce::dsp::AudioBlock<float> hostBlock (io, (size_t) cu, (size_t) n);
    auto audioPath = osIndex != 0 ? audioRack.active().processSamplesUp (hostBlock) : hostBlock;

    // The peaks and then the kernel's gains go to scratch: the detector rack's buffer
    // or scBuffer, both refilled every block.
    const int total = n << osIndex;
    const float *d0, *d1;
    float* peaks;
    if (detectorReadsAudio)
    {
        d0 = audioPath.getChannelPointer (0);
        d1 = audioPath.getChannelPointer ((size_t) std::min (cu - 1, 1));
        peaks = osIndex != 0 ? detectorRack.active().upsampledScratch (0) : scBuffer.getWritePointer (0);
    }
    else
    {
        juce::dsp::AudioBlock<float> scBlock (scBuffer.getArrayOfWritePointers(), 2, (size_t) n);
        auto detectorPath = osIndex != 0 ? detectorRack.active().processSamplesUp (scBlock) : scBlock;
        peaks = detectorPath.getChannelPointer (0);
        d0 = peaks;
        d1 = detectorPath.getChannelPointer (1);
    }
    vector.peaks (d0, d1, peaks, total);
    const float blockMin = kernel.processPeaks (peaks, total, kp);
    const float* gains = peaks;

    // The gain stage and the saturator need only each sample's own values, so they run
    // vectorised over the block, and so does the DC blocker, eight samples a step.
    float* a[2] = { audioPath.getChannelPointer (0), cu > 1 ? audioPath.getChannelPointer (1) : nullptr };
    for (int c = 0; c < cu; ++c)
        vector.saturate (a[c], gains, total);
    dcBlocker.process (a[0], a[1], total);

    if (osIndex != 0)
        audioRack.active().processSamplesDown (hostBlock);

    const double dt = n / sampleRate;
    if (blockMin <= grBallisticDb)
    {
        grBallisticDb = blockMin;
        grHoldSec = 0.5;
    }
    else if (grHoldSec > 0.0)
        grHoldSec -= dt;
    else
        grBallisticDb += (float) ((blockMin - grBallisticDb) * (1.0 - std::exp (-2.0 * dt)));

    // The dry signal, delayed by the oversampling's latency, against the wet one. The
    // delayed samples come from the block itself once it is longer than the delay, else
    // from the history of earlier blocks.
    if (! fullyWet)
    {
        const int dryLag = osIndex == 0 ? 0 : juce::jlimit (0, dryHistorySize, audioRack.latencySamples());
        float* const wet = hostRateScratch.getWritePointer (2);
        mixSmoothed.fill (wet, n);
        for (int c = 0; c < cu; ++c)
        {
            const float* dry = dryBuffer.getReadPointer (c);
            const float* earlier = dryHistory.data() + dryHistorySize * (c + 1) - dryLag;
            const int fromHistory = std::min (dryLag, n);
            float* out = io[c];
            for (int i = 0; i < fromHistory; ++i)
                out[i] = earlier[i] * (1.0f - wet[i]) + wet[i] * out[i];
            for (int i = fromHistory; i < n; ++i)
                out[i] = dry[i - dryLag] * (1.0f - wet[i]) + wet[i] * out[i];
            rememberDry (c, dry, n);
        }
    }

    applyGain (outGainSmoothed, hostRateScratch.getWritePointer (1));

    inMeanSquare = sv::decayingSum (inMeanSquare, meterCoef, hostRateScratch.getReadPointer (0), n);
    outMeanSquare = sv::decayingSum (outMeanSquare, meterCoef, hostRateScratch.getReadPointer (1), n);

    meterGrDb = grBallisticDb;
    meterInDb = 10.0f * std::log10 (std::max ((float) inMeanSquare, 1e-12f));
    meterOutDb = 10.0f * std::log10 (std::max ((float) outMeanSquare, 1e-12f));
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VcaProcessor();
}
