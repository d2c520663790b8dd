#pragma once

#include "OsRack.h"

namespace sv
{

/** Lets the detector read the audio's upsampled samples instead of upsampling its own
    copy of them, whenever the result is provably the same.

    Without the side-chain filter the detector's input is the audio itself. Two
    oversamplers of one design that are fed the same samples give the same output once
    their filter histories agree, which they do after a reset of both or after the
    longest history's worth of equal input. Until then the detector upsamples as usual;
    when its input stops being the audio, it takes over the audio's histories, which are
    exactly what it would have built itself. */
class DetectorFeed
{
public:
    /** Call once per block after both racks have chosen their index. Returns true when
        the detector may use the audio rack's upsampled channels this block; false when
        it must upsample its own input (its histories are up to date by then).
        Audio thread; allocates nothing. */
    bool shareAudio (OsRack& audio, OsRack& detector, bool detectorInputIsAudio,
                     int numSamples, int audioChannels) noexcept;

private:
    static constexpr int settled = 1 << 30;

    int audioResets = -1, detectorResets = -1;
    int equalInputRun = 0;  // host samples of equal input since the histories last differed
    int sharedChannels = 0; // audio channels when the detector last skipped its upsampling
    bool detectorBehind = false;

    void catchUp (OsRack& audio, OsRack& detector) noexcept;
};

} // namespace sv
