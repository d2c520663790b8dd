#pragma once

#include <cstdio>
#include <unistd.h>

namespace render
{

/** A one-line bar on stderr, drawn only when stderr is a terminal and the job is long
    enough to be worth watching; redrawn only when the shown percentage changes. */
class ProgressBar
{
public:
    explicit ProgressBar (bool worthShowing) : visible (worthShowing && isatty (STDERR_FILENO) == 1) {}

    ~ProgressBar()
    {
        if (visible && shown >= 0)
            std::fputc ('\n', stderr);
    }

    void update (double fraction)
    {
        const int percent = (int) (fraction * 100.0);
        if (! visible || percent == shown)
            return;
        shown = percent;
        constexpr int width = 40;
        char bar[width + 1] = {};
        for (int i = 0; i < width; ++i)
            bar[i] = i < percent * width / 100 ? '#' : '.';
        std::fprintf (stderr, "\r[%s] %3d%%", bar, percent);
        std::fflush (stderr);
    }

    ProgressBar (const ProgressBar&) = delete;
    ProgressBar& operator= (const ProgressBar&) = delete;

private:
    const bool visible;
    int shown = -1;
};

} // namespace render
