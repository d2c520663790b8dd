#pragma once

#include <algorithm>
#include <cmath>

namespace sv
{

/** The level meters' 65 ms integration of a mean-square sequence scaled by k, in
    double. Plain state. */
class LevelTrack
{
public:
    LevelTrack (double sampleRate, double k) noexcept
        : coef (std::exp (-1.0 / (sampleRate * (double) 0.065f))), // the float constant, as in the meters
          scale (k)
    {
    }

    /** Takes the next sample and returns the track's energy (mean square). */
    double next (float x) noexcept
    {
        energy = coef * energy + scale * ((1.0 - coef) * (double) x);
        return energy;
    }

    /** An energy as a level, dB, floored at -120. */
    static float levelDb (double energy) noexcept
    {
        return (float) (10.0 * std::log10 (std::max (energy, floorEnergy)));
    }

    static constexpr double floorEnergy = 1e-12;

private:
    double coef, scale, energy = 0.0;
};

} // namespace sv
