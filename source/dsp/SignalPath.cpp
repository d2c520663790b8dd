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
    if (hostRateScratch.getNumSamples() != block)
        hostRateScratch.setSize (3, block);
    dryHistory.assign ((size_t) std::max (channels, 2) * dryHistorySize, 0.0f);

    reset (settings);
}

void SignalPath::reset (const SignalSettings& settings) noexcept
{
    audioRack.reset();
    detectorRack.reset();
    kernel.reset();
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

void SignalPath::process (float* const* io, int channels, int n, const SignalSettings& settings, float* gains) noexcept
{
    if (channels == 0 || n == 0 || preparedBlock == 0) // unprepared: the block passes as it came
        return;

    // The block runs in slices no longer than the chosen oversampler takes, so the buffers
    // scale with that size, not with the host's block (which may even exceed the prepared
    // maximum).
    float* part[2] = {};
    for (int start = 0, count = 0; start < n; start += count)
    {
        selectOversampling (settings);
        count = std::min (OsRack::maxHostBlock (audioRack.getIndex(), preparedBlock), n - start);
        for (int c = 0; c < std::min (channels, 2); ++c)
            part[c] = io[c] + start;
        processSlice (part, channels, count, settings, gains != nullptr ? gains + start : nullptr);
    }
}

// Audio thread. Keeps the last dryHistorySize samples of the channel's dry signal.
void SignalPath::rememberDry (int channel, const float* dry, int n) noexcept
{
    float* history = dryHistory.data() + dryHistorySize * channel;
    const int kept = std::max (dryHistorySize - n, 0);
    std::copy (history + dryHistorySize - kept, history + dryHistorySize, history);
    std::copy (dry + n - (dryHistorySize - kept), dry + n, history + kept);
}

void SignalPath::processSlice (float* const* io, int channels, int n, const SignalSettings& settings,
                               float* gainTap) noexcept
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
            rememberDry (c, io[c], n);
        else
            juce::FloatVectorOperations::copy (dryBuffer.getWritePointer (c), io[c], n);

    scHpf.setCutoff (settings.scHpFreqHz);
    const bool detectorReadsAudio = detectorFeed.shareAudio (audioRack, detectorRack, ! scHpf.isEnabled(), n, cu);
    if (! detectorReadsAudio)
    {
        juce::FloatVectorOperations::copy (scBuffer.getWritePointer (0), io[0], n);
        juce::FloatVectorOperations::copy (scBuffer.getWritePointer (1), io[std::min (cu - 1, 1)], n);
        scHpf.process (scBuffer, n);
    }

    juce::dsp::AudioBlock<float> hostBlock (io, (size_t) cu, (size_t) n);
    auto audioPath = osIndex != 0 ? audioRack.active().processSamplesUp (hostBlock) : hostBlock;

    // The peaks and then the kernel's gains go to scratch: the detector rack's buffer
    // or scBuffer, both refilled every block.
    const int total = n << osIndex;
    const float *detectLeft, *detectRight;
    float* peaks;
    if (detectorReadsAudio)
    {
        detectLeft = audioPath.getChannelPointer (0);
        detectRight = audioPath.getChannelPointer ((size_t) std::min (cu - 1, 1));
        peaks = osIndex != 0 ? detectorRack.active().upsampledScratch (0) : scBuffer.getWritePointer (0);
    }
    else
    {
        juce::dsp::AudioBlock<float> scBlock (scBuffer.getArrayOfWritePointers(), 2, (size_t) n);
        auto detectorPath = osIndex != 0 ? detectorRack.active().processSamplesUp (scBlock) : scBlock;
        peaks = detectorPath.getChannelPointer (0);
        detectLeft = peaks;
        detectRight = detectorPath.getChannelPointer (1);
    }
    vector.peaks (detectLeft, detectRight, peaks, total);
    const float blockMin = kernel.processPeaks (peaks, total, kp);
    const float* gains = peaks;
    if (gainTap != nullptr)
        tapHostRateGains (gains, gainTap, n, osIndex);

    // The gain stage and the saturator need only each sample's own values, so they run
    // vectorised over the block, and so does the DC blocker, eight samples a step.
    float* wet[2] = { audioPath.getChannelPointer (0), cu > 1 ? audioPath.getChannelPointer (1) : nullptr };
    for (int c = 0; c < cu; ++c)
        vector.saturate (wet[c], gains, total);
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
        const int dryLag = osIndex == 0 ? 0 : juce::jlimit (0, dryHistorySize, audioRack.latencySamples());
        float* const wetShare = hostRateScratch.getWritePointer (2);
        mixSmoothed.fill (wetShare, n);
        for (int c = 0; c < cu; ++c)
        {
            const float* dry = dryBuffer.getReadPointer (c);
            const float* earlier = dryHistory.data() + dryHistorySize * (c + 1) - dryLag;
            const int fromHistory = std::min (dryLag, n);
            float* out = io[c];
            for (int i = 0; i < fromHistory; ++i)
                out[i] = earlier[i] * (1.0f - wetShare[i]) + wetShare[i] * out[i];
            for (int i = fromHistory; i < n; ++i)
                out[i] = dry[i - dryLag] * (1.0f - wetShare[i]) + wetShare[i] * out[i];
            rememberDry (c, dry, n);
        }
    }

    applyGain (outGainSmoothed, hostRateScratch.getWritePointer (1));

    inMeanSquare = decayingSum (inMeanSquare, meterCoef, hostRateScratch.getReadPointer (0), n);
    outMeanSquare = decayingSum (outMeanSquare, meterCoef, hostRateScratch.getReadPointer (1), n);
}

} // namespace sv
