#pragma once

#include "FileRender.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

namespace render
{

class RenderSettings;
struct RenderJob;

/** Several inputs rendered into one folder, each under its own name as WAV, by up to
    --jobs renders at a time, each with a processor of its own. A file that fails is
    reported and the others go on. One progress line covers the whole batch. */
class BatchRender
{
public:
    BatchRender (const RenderJob& job, const RenderSettings& settings);

    /** Renders everything; the failures go to stderr, the table to stdout. Returns the
        exit code: 0 when every file was rendered. */
    int run();

private:
    struct Item
    {
        juce::File input, output;
        std::atomic<double> fraction { 0.0 };
        std::optional<FileRender::Result> result;
        juce::String error;
    };

    const RenderJob& job;
    const RenderSettings& settings;
    std::vector<Item> items;
    std::atomic<size_t> nextItem { 0 }, finishedItems { 0 };
    std::mutex processorLifetimes; // processors are made and ended one at a time

    void work();
    void render (Item& item);
    void refuseOverwritingInputs();
    void drawProgress();
};

} // namespace render
