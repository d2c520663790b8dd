// Ardour's inline display, through the LV2 descriptor as Ardour calls it: the picture of
// the recent gain reduction, its size, and the draw requests from run().
#include "Lv2TestHost.h"
#include "realtime/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
constexpr uint32_t stripWidth = 120, stripMaxHeight = 100;

/** The picture's pixels, row by row, without the padding a stride may add. */
std::vector<uint32_t> pixelsOf (const LV2_Inline_Display_Image_Surface& surface)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < surface.height; ++y)
    {
        const auto* row = reinterpret_cast<const uint32_t*> (surface.data + y * surface.stride);
        pixels.insert (pixels.end(), row, row + surface.width);
    }
    return pixels;
}

/** The picture of a plug-in that has played nothing: no reduction, now or before. */
std::vector<uint32_t> restingPicture()
{
    test::Lv2TestHost host (true);
    return pixelsOf (*host.render (stripWidth, stripMaxHeight));
}

/** How many pixels of the columns [left, right) differ between two pictures of the strip's size. */
int differences (const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width, int left, int right)
{
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (const int x = (int) (i % (size_t) width); x >= left && x < right && a[i] != b[i])
            ++count;
    return count;
}

struct Playing
{
    const char* name;
    float peak;        // of the sine played for a second
    float thresholdDb;
    double quietAfter; // seconds of silence played after it
    bool bar;          // the present reduction shows at the right edge
    bool earlier;      // the history shows reduction two to three seconds ago (its left quarter)
    bool lately;       // and in the last second (the columns left of the bar)
};

void PrintTo (const Playing& p, std::ostream* out) { *out << p.name; }

class InlinePicture : public ::testing::TestWithParam<Playing>
{
};
} // namespace

TEST (InlineDisplay, IsOfferedAsExtensionData)
{
    const test::Lv2TestHost host (false);
    ASSERT_NE (host.inlineDisplay(), nullptr);
    EXPECT_NE (host.inlineDisplay()->render, nullptr);
}

// The history runs from three seconds ago at the left edge to now beside the bar at the
// right edge.
TEST_P (InlinePicture, ShowsTheReductionAsBarAndHistory)
{
    const auto& p = GetParam();
    test::Lv2TestHost host (true);
    host.set ("threshold", p.thresholdDb);
    host.play (1.0, p.peak, 256);
    host.play (p.quietAfter, 0.0f, 256);

    const auto* surface = host.render (stripWidth, stripMaxHeight);
    ASSERT_NE (surface, nullptr);
    const auto picture = pixelsOf (*surface), resting = restingPicture();
    ASSERT_EQ (picture.size(), resting.size());

    const int w = surface->width;
    EXPECT_EQ (differences (picture, resting, w, w - 2, w) > 0, p.bar);
    EXPECT_EQ (differences (picture, resting, w, 0, w / 4) > 0, p.earlier);
    EXPECT_EQ (differences (picture, resting, w, w * 5 / 8, w * 7 / 8) > 0, p.lately);
}

INSTANTIATE_TEST_SUITE_P (Cases, InlinePicture,
                          ::testing::Values (Playing { "LoudUnderLowThreshold", 0.9f, -40.0f, 0.0, true, false, true },
                                             Playing { "LoudThenQuiet", 0.9f, -40.0f, 2.2, false, true, false },
                                             Playing { "Silence", 0.0f, -40.0f, 0.0, false, false, false },
                                             Playing { "QuietOverThreshold", 0.01f, 0.0f, 0.0, false, false, false }),
                          [] (const auto& test) { return std::string (test.param.name); });

TEST (InlineDisplay, DeeperReductionDrawsALongerBar)
{
    const auto barLength = [] (float thresholdDb) {
        test::Lv2TestHost host (true);
        host.set ("threshold", thresholdDb);
        host.play (1.0, 0.9f, 256);
        const auto* surface = host.render (stripWidth, stripMaxHeight);
        const auto picture = pixelsOf (*surface), resting = restingPicture();
        int rows = 0;
        for (int y = 0; y < surface->height; ++y)
            rows += picture[(size_t) (y * surface->width + surface->width - 1)]
                    != resting[(size_t) (y * surface->width + surface->width - 1)];
        return rows;
    };
    const int shallow = barLength (-6.0f), deep = barLength (-20.0f);
    EXPECT_GT (shallow, 0);
    EXPECT_GT (deep, shallow);
}

// The host gives the strip's width and the most height it has room for.
TEST (InlineDisplay, TakesTheWidthAndStaysWithinTheHeight)
{
    struct Size { uint32_t width, maxHeight; };
    test::Lv2TestHost host (true);
    host.play (0.5, 0.9f, 256);
    for (const auto size : { Size { 120, 100 }, Size { 120, 20 }, Size { 37, 1000 }, Size { 300, 60 }, Size { 1, 1 } })
    {
        SCOPED_TRACE (std::to_string (size.width) + " x " + std::to_string (size.maxHeight));
        const auto* surface = host.render (size.width, size.maxHeight);
        ASSERT_NE (surface, nullptr);
        EXPECT_EQ (surface->width, (int) size.width);
        EXPECT_GE (surface->height, 1);
        EXPECT_LE (surface->height, (int) size.maxHeight);
        EXPECT_GE (surface->stride, surface->width * 4);
        ASSERT_NE (surface->data, nullptr);
        for (const auto pixel : pixelsOf (*surface))
            ASSERT_EQ (pixel >> 24, 0xffu) << "opaque, so premultiplied equals plain";
    }
    EXPECT_EQ (host.render (0, 50), nullptr);
    EXPECT_EQ (host.render (50, 0), nullptr);
}

// Requests come from run() at most about thirty times a second of audio, whatever the
// block size; a host without the feature gets none and plays as before.
TEST (InlineDisplay, RunAsksTheHostToDrawAtMostThirtyTimesASecond)
{
    struct Case { const char* name; bool offered; uint32_t blockSize; int fewest, most; };
    for (const auto& c : { Case { "small blocks", true, 64, 29, 30 },
                           Case { "odd blocks", true, 333, 28, 30 },
                           Case { "blocks of 85 ms, one each", true, 4096, 11, 12 },
                           Case { "no feature", false, 64, 0, 0 } })
    {
        SCOPED_TRACE (c.name);
        test::Lv2TestHost host (c.offered);
        host.play (1.0, 0.5f, c.blockSize);
        EXPECT_GE (host.drawRequests, c.fewest);
        EXPECT_LE (host.drawRequests, c.most);
    }
}

// run() with the requests going out allocates nothing; the picture's memory is taken on
// the first render of a size, not again for the next ones of that size.
TEST (InlineDisplay, RunAndRepeatedRendersAllocateNothing)
{
    test::Lv2TestHost host (true);
    host.set ("threshold", -30.0f);
    host.play (0.5, 0.9f, 256); // the new port values taken, every buffer in use
    ASSERT_NE (host.render (stripWidth, stripMaxHeight), nullptr);
    const int requestsBefore = host.drawRequests;

    long inRun = 0, inRender = 0;
    {
        const test::AllocationCounter counter;
        host.play (1.0, 0.9f, 256);
        inRun = counter.count();
    }
    {
        const test::AllocationCounter counter;
        host.render (stripWidth, stripMaxHeight);
        inRender = counter.count();
    }
    EXPECT_EQ (inRun, 0);
    EXPECT_GT (host.drawRequests, requestsBefore);
    EXPECT_EQ (inRender, 0);
}
