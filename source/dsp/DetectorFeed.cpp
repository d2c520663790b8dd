#include "DetectorFeed.h"

#include <algorithm>

namespace sv
{

bool DetectorFeed::shareAudio (OsRack& audio, OsRack& detector, bool detectorInputIsAudio,
                               int numSamples, int audioChannels) noexcept
{
    const bool audioReset = audio.getResetCount() != audioResets;
    const bool detectorReset = detector.getResetCount() != detectorResets;
    audioResets = audio.getResetCount();
    detectorResets = detector.getResetCount();

    if (audioReset || detectorReset)
    {
        // A reset oversampler holds zero histories; the racks switch together, so both
        // start afresh unless the detector alone had to follow the audio rack's index.
        detectorBehind = false;
        equalInputRun = audioReset && detectorReset ? settled : 0;
        if (audioReset && detectorReset)
            sharedChannels = audioChannels;
    }

    if (! detectorInputIsAudio || audioChannels != sharedChannels)
    {
        catchUp (audio, detector);
        if (audioChannels != sharedChannels)
            equalInputRun = 0; // a mono block feeds the detector's second channel other samples
        sharedChannels = audioChannels;
    }
    if (! detectorInputIsAudio)
    {
        equalInputRun = 0;
        return false;
    }
    if (audio.getIndex() == 0)
        return true; // nothing remembers anything

    const bool historiesAgree = equalInputRun >= detector.active().upHistoryLengthInHostSamples();
    equalInputRun = std::min (settled, equalInputRun + numSamples);
    detectorBehind = detectorBehind || historiesAgree;
    return historiesAgree;
}

void DetectorFeed::catchUp (OsRack& audio, OsRack& detector) noexcept
{
    if (! detectorBehind)
        return;
    detectorBehind = false;
    if (audio.getIndex() == 0 || audio.getIndex() != detector.getIndex())
        return;
    // The detector's second channel carries the audio's second channel, or its first
    // when the audio is mono.
    for (int c = 0; c < 2; ++c)
        detector.active().copyUpHistory (audio.active(), std::min (c, sharedChannels - 1), c);
}

} // namespace sv
