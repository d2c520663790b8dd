#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace sv
{

/** A value that moves linearly to a new target over a fixed number of samples. */
class LinearRamp
{
public:
    void setRampLength (int samples) noexcept { rampLength = samples; }

    /** Jumps to the value at once, without a ramp. */
    void setCurrentAndTarget (float value) noexcept
    {
        current = target = value;
        countdown = 0;
    }

    void setTarget (float value) noexcept
    {
        if (nearlyEqual (value, target))
            return;
        if (rampLength <= 0)
        {
            setCurrentAndTarget (value);
            return;
        }
        target = value;
        countdown = rampLength;
        step = (target - current) / (float) rampLength;
    }

    float next() noexcept
    {
        if (countdown <= 0)
            return target;
        if (--countdown == 0)
            current = target;
        else
            current += step;
        return current;
    }

    /** next() for n samples in a row, into out. */
    void fill (float* out, int n) noexcept
    {
        int i = 0;
        for (; i < n && countdown > 0; ++i)
            out[i] = next();
        std::fill (out + i, out + n, target);
    }

    float getTarget() const noexcept { return target; }
    bool isRamping() const noexcept { return countdown > 0; }

private:
    float current = 1.0f, target = 1.0f, step = 0.0f;
    int countdown = 0, rampLength = 0;

    static bool nearlyEqual (float a, float b) noexcept
    {
        if (! (std::isfinite (a) && std::isfinite (b)))
            return a == b;
        const float diff = std::abs (a - b);
        return diff <= std::numeric_limits<float>::min()
            || diff <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
    }
};

} // namespace sv
