#pragma once

#include "CompKernel.h"
#include "DcBlocker.h"
#include "DetectorFeed.h"
#include "LinearRamp.h"
#include "OsRack.h"
#include "ScHpf.h"
#include "SignalSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

namespace sv
{

/** The side-chain input of one block: each channel as many samples as the block; no
    channels is a side chain that nothing feeds, which reads as silence. */
struct SideChainInput
{
    const float* const* channels = nullptr;
    int numChannels = 0;
};

/** The compressor's whole signal path for one or two channels, in the order the stages
    run: input gain, dry copy, side chain, the oversampled section (detector, kernel,
    gain stage and saturator, DC blocker), mix and output gain; plus the readings the
    meters show. prepare() allocates; reset() and process() never allocate, lock or
    throw. */
class SignalPath
{
public:
    /** Sizes everything for blocks of up to maxBlockSize samples of the given channel
        count; set-up thread only. Ends with reset(). */
    void prepare (double sampleRate, int maxBlockSize, int channels, const SignalSettings& settings);

    /** Back to the state of a fresh preparation (histories, ramps at the settings' values,
        meters), keeping the preparation. Allocates nothing. */
    void reset (const SignalSettings& settings) noexcept;

    /** Processes n samples of each of the channels (1 or 2 used) in place; any n.
        Unless gains is null it receives the kernel's linear gain for each of the n host
        samples: without oversampling the gain that sample got; oversampled, the last of
        its 2^index kernel steps, which the output follows only after part of the latency
        (unlinked stereo: the left channel's). The side chain is read when the settings
        choose the external source. Audio thread. */
    void process (float* const* io, int channels, int n, const SignalSettings& settings,
                  float* gains = nullptr, SideChainInput sideChain = {}) noexcept;

    /** The oversampling index chosen for the last block (0 off to 7, 128x). */
    int getOversamplingIndex() const noexcept { return audioRack.getIndex(); }

    /** Latency of the chosen oversampling, in host samples. */
    int getLatencySamples() const noexcept { return audioRack.latencySamples(); }

    /** The gain-reduction meter's reading (dB, 0 or less) after the last block. */
    float getGainReductionDb() const noexcept { return grBallisticDb; }

    /** The input and output meters' mean squares after the last block. */
    double getInMeanSquare() const noexcept { return inMeanSquare; }
    double getOutMeanSquare() const noexcept { return outMeanSquare; }

private:
    static constexpr int dryHistorySize = 256;

    CompKernel kernel;
    CompKernel rightKernel; // the right channel's while the channels are not fully linked
    ScHpf scHpf;
    DcBlocker dcBlocker;
    OsRack audioRack, detectorRack;
    DetectorFeed detectorFeed;
    LinearRamp inGainSmoothed, outGainSmoothed, mixSmoothed;
    juce::AudioBuffer<float> scBuffer, dryBuffer, listenBuffer;
    // Per host sample: in channels 0 and 1 the gain, then what each meter integrates;
    // in channel 2 the mix's wet share.
    juce::AudioBuffer<float> hostRateScratch;
    std::vector<float> dryHistory; // per channel: the last dryHistorySize dry samples, oldest first
    std::vector<float> listenHistory; // the same for what the detector hears, while listening
    bool unlinked = false, listening = false; // as the last block ran
    float grBallisticDb = 0.0f;
    double grHoldSec = 0.0;
    double inMeanSquare = 0.0, outMeanSquare = 0.0;
    double sampleRate = 48000.0;
    int preparedBlock = 0;

    void selectOversampling (const SignalSettings& settings) noexcept;
    void processSlice (float* const* io, int channels, int n, const SignalSettings& settings, float* gainTap,
                       SideChainInput sideChain) noexcept;
    void fillDetectorInput (const float* const* io, int channels, int n, const SignalSettings& settings,
                            SideChainInput sideChain) noexcept;
    void delayForListening (int n, int lag) noexcept;
};

} // namespace sv
