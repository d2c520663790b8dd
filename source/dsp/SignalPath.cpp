#include "SignalPath.h"
#include "DecayingSum.h"
#include "VectorMath.h"

#include <algorithm>
#include <cmath>

namespace sv
{
namespace
{
constexpr double gainRampSeconds = 0.02;     // input and output gain and mix move over this
constexpr double meterTimeSeconds = 0.065;   // the level meters' one-pole integration time
constexpr double grHoldSeconds = 0.5;        // the reduction meter holds its deepest reading this long
constexpr double grFallPerSecond = 2.0;      // then returns at this exponential rate

/** One gain per host sample from the kernel's gains at 2^osIndex times the host rate:
    the last of each host sample's steps. */
void tapHostRateGains (const float* kernelGains, float* out, int n, int osIndex) noexcept
{
    if (osIndex == 0)
        std::copy_n (kernelGains, n, out);
    else
        for (int i = 0; i < n; ++i)
            out[i] = kernelGains[((i + 1) << osIndex) - 1];
}

/** Keeps the last historySize samples of one channel in its history, oldest first. */
void remember (float* history, int historySize, const float* x, int n) noexcept
{
    const int kept = std::max (historySize - n, 0);
    std::copy (history + historySize - kept, history + historySize, history);
    std::copy (x + n - (historySize - kept), x + n, history + kept);
}
} // namespace

void SignalPath::prepare (double newSampleRate, int maximumBlockSize, int channels, const SignalSettings& settings)
{
    sampleRate = newSampleRate;
    preparedBlock = std::max (maximumBlockSize, 16);
    const int block = OsRack::maxHostBlock (0, preparedBlock);

    audioRack.prepare (newSampleRate, block, std::max (channels, 1));
    detectorRack.prepare (newSampleRate, block, std::max (channels, 2));
    selectOversampling (settings);
    scHpf.prepare (newSampleRate, std::max (channels, 2));

    const int rampLength = (int) std::floor (newSampleRate * gainRampSeconds);
    for (auto* ramp : { &inGainSmoothed, &outGainSmoothed, &mixSmoothed })
        ramp->setRampLength (rampLength);

    if (scBuffer.getNumChannels() != std::max (channels, 2) || scBuffer.getNumSamples() != block)
        scBuffer.setSize (std::max (channels, 2), block);
    if (dryBuffer.getNumChannels() != std::max (channels, 1) || dryBuffer.getNumSamples() != block)
        dryBuffer.setSize (std::max (channels, 1), block);
    if (listenBuffer.getNumSamples() != block)
        listenBuffer.setSize (2, block);
    if (hostRateScratch.getNumSamples() != block)
        hostRateScratch.setSize (3, block);
    dryHistory.assign ((size_t) std::max (channels, 2) * dryHistorySize, 0.0f);
    listenHistory.assign ((size_t) 2 * dryHistorySize, 0.0f);

    reset (settings);
}

void SignalPath::reset (const SignalSettings& settings) noexcept
{
    audioRack.reset();
    detectorRack.reset();
    kernel.reset();
    rightKernel.reset();
    unlinked = listening = false;
    scHpf.reset();
    dcBlocker.reset();

    inGainSmoothed.setCurrentAndTarget (settings.inputGain());
    outGainSmoothed.setCurrentAndTarget (settings.outputGain());
    mixSmoothed.setCurrentAndTarget (settings.wetShare);
    std::fill (dryHistory.begin(), dryHistory.end(), 0.0f);

    inMeanSquare = outMeanSquare = 0.0;
    grBallisticDb = 0.0f;
    grHoldSec = 0.0;
}

void SignalPath::selectOversampling (const SignalSettings& s) noexcept
{
    audioRack.selectIndex (s.osLiveIndex, s.osRenderIndex, s.osGlobal, s.nonRealtime);
    // The two paths must run at the same rate: the detector follows the audio rack's choice.
    detectorRack.matchIndex (audioRack.getIndex());
}

void SignalPath::process (float* const* io, int channels, int n, const SignalSettings& settings, float* gains,
                          SideChainInput sideChain) noexcept
{
    if (channels == 0 || n == 0 || preparedBlock == 0) // unprepared: the block passes as it came
        return;

    // The block runs in slices no longer than the chosen oversampler takes, so the buffers
    // scale with that size, not with the host's block (which may even exceed the prepared
    // maximum).
    float* part[2] = {};
    const float* sideChainPart[2] = {};
    const int sideChannels = sideChain.channels != nullptr ? std::min (sideChain.numChannels, 2) : 0;
    for (int start = 0, count = 0; start < n; start += count)
    {
        selectOversampling (settings);
        count = std::min (OsRack::maxHostBlock (audioRack.getIndex(), preparedBlock), n - start);
        for (int c = 0; c < std::min (channels, 2); ++c)
            part[c] = io[c] + start;
        for (int c = 0; c < sideChannels; ++c)
            sideChainPart[c] = sideChain.channels[c] + start;
        processSlice (part, channels, count, settings, gains != nullptr ? gains + start : nullptr,
                      { sideChainPart, sideChannels });
    }
}

// Audio thread. The detector's input into scBuffer's two channels: the audio's, or the
// side chain's (a mono one in both; none at all is silence).
void SignalPath::fillDetectorInput (const float* const* io, int channels, int n, const SignalSettings& settings,
                                    SideChainInput sideChain) noexcept
{
    const auto* source = settings.externalSideChain ? sideChain.channels : io;
    const int sourceChannels = settings.externalSideChain ? sideChain.numChannels : channels;
    for (int c = 0; c < 2; ++c)
        if (sourceChannels > 0)
            juce::FloatVectorOperations::copy (scBuffer.getWritePointer (c), source[std::min (c, sourceChannels - 1)], n);
        else
            juce::FloatVectorOperations::clear (scBuffer.getWritePointer (c), n);
}

// Audio thread. What the detector hears (scBuffer), delayed by lag samples like the
// audio, into listenBuffer; the samples before the block's come from the history.
void SignalPath::delayForListening (int n, int lag) noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        const float* heard = scBuffer.getReadPointer (c);
        float* history = listenHistory.data() + dryHistorySize * c;
        float* out = listenBuffer.getWritePointer (c);
        const int fromHistory = std::min (lag, n);
        std::copy_n (history + dryHistorySize - lag, fromHistory, out);
        std::copy_n (heard, n - fromHistory, out + fromHistory);
        remember (history, dryHistorySize, heard, n);
    }
}

void SignalPath::processSlice (float* const* io, int channels, int n, const SignalSettings& settings,
                               float* gainTap, SideChainInput sideChain) noexcept
{
    const int cu = std::min ({ channels, 2, audioRack.getNumChannels() });
    const int osIndex = audioRack.getIndex();

    const double osRate = sampleRate * (1 << osIndex);
    const KernelParams kp = settings.kernelParams (osRate);

    dcBlocker.setRate (osRate);
    const float meterCoef = (float) std::exp (-1.0 / (sampleRate * meterTimeSeconds));

    inGainSmoothed.setTarget (settings.inputGain());
    outGainSmoothed.setTarget (settings.outputGain());
    mixSmoothed.setTarget (settings.wetShare);

    // The gains come from the ramp first, into the array that then takes what the meter
    // integrates: the mean square over the channels, scaled for the meter's one-pole.
    // A steady unity gain changes nothing and is skipped.
    const auto& vector = vectorKernels();
    const float meterWeight = (1.0f - meterCoef) * (cu == 2 ? 0.5f : 1.0f);
    auto applyGain = [&] (LinearRamp& ramp, float* meterTerm) {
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
            remember (dryHistory.data() + dryHistorySize * c, dryHistorySize, io[c], n);
        else
            juce::FloatVectorOperations::copy (dryBuffer.getWritePointer (c), io[c], n);

    // The latency the audio's oversampling adds, by which the dry signal and what the
    // detector hears are delayed to stay in line with the wet signal.
    const int lag = osIndex == 0 ? 0 : juce::jlimit (0, dryHistorySize, audioRack.latencySamples());

    // Listening needs the detector's input at the host rate, which only its own copy keeps.
    scHpf.setCutoff (settings.scHpFreqHz);
    const bool detectorHearsAudio = ! scHpf.isEnabled() && ! settings.externalSideChain && ! settings.listen;
    const bool detectorReadsAudio = detectorFeed.shareAudio (audioRack, detectorRack, detectorHearsAudio, n, cu);
    if (! detectorReadsAudio)
    {
        fillDetectorInput (io, cu, n, settings, sideChain);
        scHpf.process (scBuffer, n);
    }
    if (settings.listen)
    {
        if (! listening) // what is left from an earlier listen is no longer what came before
            std::fill (listenHistory.begin(), listenHistory.end(), 0.0f);
        delayForListening (n, lag);
    }
    listening = settings.listen;

    juce::dsp::AudioBlock<float> hostBlock (io, (size_t) cu, (size_t) n);
    auto audioPath = osIndex != 0 ? audioRack.active().processSamplesUp (hostBlock) : hostBlock;

    // The peaks and then the kernel's gains go to scratch: the detector rack's buffer
    // or scBuffer, both refilled every block; the right channel's own, when it has its
    // own detector, to the scratch's second channel.
    const int total = n << osIndex;
    const float *detectLeft, *detectRight;
    float *peaks, *rightPeaks;
    if (detectorReadsAudio)
    {
        detectLeft = audioPath.getChannelPointer (0);
        detectRight = audioPath.getChannelPointer ((size_t) std::min (cu - 1, 1));
        peaks = osIndex != 0 ? detectorRack.active().upsampledScratch (0) : scBuffer.getWritePointer (0);
        rightPeaks = osIndex != 0 ? detectorRack.active().upsampledScratch (1) : scBuffer.getWritePointer (1);
    }
    else
    {
        juce::dsp::AudioBlock<float> scBlock (scBuffer.getArrayOfWritePointers(), 2, (size_t) n);
        auto detectorPath = osIndex != 0 ? detectorRack.active().processSamplesUp (scBlock) : scBlock;
        peaks = detectorPath.getChannelPointer (0);
        rightPeaks = detectorPath.getChannelPointer (1);
        detectLeft = peaks;
        detectRight = rightPeaks;
    }

    // Fully linked, both channels share one detector; else the right one starts from
    // where the shared one was.
    const bool wasUnlinked = unlinked;
    unlinked = cu == 2 && settings.stereoLink < 1.0f;
    float blockMin;
    if (unlinked)
    {
        if (! wasUnlinked)
            rightKernel = kernel;
        vector.linkedPeaks (detectLeft, detectRight, peaks, rightPeaks, std::max (settings.stereoLink, 0.0f), total);
        blockMin = std::min (kernel.processPeaks (peaks, total, kp), rightKernel.processPeaks (rightPeaks, total, kp));
    }
    else
    {
        vector.peaks (detectLeft, detectRight, peaks, total);
        blockMin = kernel.processPeaks (peaks, total, kp);
    }
    const float* gains[2] = { peaks, unlinked ? rightPeaks : peaks };
    if (gainTap != nullptr)
        tapHostRateGains (gains[0], gainTap, n, osIndex);

    // The gain stage and the saturator need only each sample's own values, so they run
    // vectorised over the block, and so does the DC blocker, eight samples a step.
    float* wet[2] = { audioPath.getChannelPointer (0), cu > 1 ? audioPath.getChannelPointer (1) : nullptr };
    for (int c = 0; c < cu; ++c)
        vector.saturate (wet[c], gains[c], total);
    dcBlocker.process (wet[0], wet[1], total);

    if (osIndex != 0)
        audioRack.active().processSamplesDown (hostBlock);

    const double dt = n / sampleRate;
    if (blockMin <= grBallisticDb)
    {
        grBallisticDb = blockMin;
        grHoldSec = grHoldSeconds;
    }
    else if (grHoldSec > 0.0)
        grHoldSec -= dt;
    else
        grBallisticDb += (float) ((blockMin - grBallisticDb) * (1.0 - std::exp (-grFallPerSecond * dt)));

    // The dry signal, delayed by the oversampling's latency, against the wet one. The
    // delayed samples come from the block itself once it is longer than the delay, else
    // from the history of earlier blocks.
    if (! fullyWet)
    {
        float* const wetShare = hostRateScratch.getWritePointer (2);
        mixSmoothed.fill (wetShare, n);
        for (int c = 0; c < cu; ++c)
        {
            const float* dry = dryBuffer.getReadPointer (c);
            const float* earlier = dryHistory.data() + dryHistorySize * (c + 1) - lag;
            const int fromHistory = std::min (lag, n);
            float* out = io[c];
            for (int i = 0; i < fromHistory; ++i)
                out[i] = earlier[i] * (1.0f - wetShare[i]) + wetShare[i] * out[i];
            for (int i = fromHistory; i < n; ++i)
                out[i] = dry[i - lag] * (1.0f - wetShare[i]) + wetShare[i] * out[i];
            remember (dryHistory.data() + dryHistorySize * c, dryHistorySize, dry, n);
        }
    }

    // Listening, the output is what the detector hears, at its own level: the output
    // gain's ramp moves on, unapplied.
    if (settings.listen)
    {
        float* const meterTerm = hostRateScratch.getWritePointer (1);
        for (int c = 0; c < cu; ++c)
            juce::FloatVectorOperations::copy (io[c], listenBuffer.getReadPointer (c), n);
        outGainSmoothed.fill (meterTerm, n);
        vector.applyGain (io[0], cu == 2 ? io[1] : nullptr, nullptr, meterTerm, meterWeight, n);
    }
    else
        applyGain (outGainSmoothed, hostRateScratch.getWritePointer (1));

    inMeanSquare = decayingSum (inMeanSquare, meterCoef, hostRateScratch.getReadPointer (0), n);
    outMeanSquare = decayingSum (outMeanSquare, meterCoef, hostRateScratch.getReadPointer (1), n);
}

} // namespace sv
