#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace render
{

/** A one-line bar on stderr, drawn only when stderr is a terminal and the job has run
    long enough to be worth watching; redrawn only when what it shows changes. */
class ProgressBar
{
public:
    /** secondsBeforeShowing: how long the job runs before the bar appears. */
    explicit ProgressBar (double secondsBeforeShowing)
        : visible (isatty (STDERR_FILENO) == 1),
          showFrom (std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration> (
                        std::chrono::duration<double> (secondsBeforeShowing)))
    {
    }

    ~ProgressBar()
    {
        if (visible && shown >= 0)
            std::fputc ('\n', stderr);
    }

    /** fraction: 0 to 1 (below 0: not known, nothing drawn); detail follows the percentage. */
    void update (double fraction, const std::string& detail = {})
    {
        const int percent = (int) (fraction * 100.0);
        if (! visible || fraction < 0.0 || (percent == shown && detail == shownDetail)
            || std::chrono::steady_clock::now() < showFrom)
            return;
        shown = percent;
        shownDetail = detail;
        constexpr int width = 40;
        char bar[width + 1] = {};
        for (int i = 0; i < width; ++i)
            bar[i] = i < percent * width / 100 ? '#' : '.';
        // Clears to the end of the line, in case the detail got shorter.
        std::fprintf (stderr, "\r[%s] %3d%%%s%s\x1b[K", bar, percent, detail.empty() ? "" : "  ", detail.c_str());
        std::fflush (stderr);
    }

    ProgressBar (const ProgressBar&) = delete;
    ProgressBar& operator= (const ProgressBar&) = delete;

private:
    const bool visible;
    const std::chrono::steady_clock::time_point showFrom;
    int shown = -1;
    std::string shownDetail;
};

} // namespace render
