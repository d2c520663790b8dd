/*
 * Renders a batch of inputs on worker threads while the calling thread draws progress.
 * refuseOverwritingInputs first marks any item whose output would replace an input as finished
 * with an error. Workers claim the remaining items through the atomic nextItem counter, and each
 * writes only its own item's fraction, result or error. Results are tabled after every worker has
 * joined.
 */
#include "BatchRender.h"
#include "CliError.h"
#include "PluginProcessor.h"
#include "ProgressBar.h"
#include "RenderCommandLine.h"
#include "RenderSettings.h"
#include "SummaryTable.h"

#include <iostream>
#include <thread>

namespace render
{
namespace
{
constexpr int progressIntervalMs = 100;
} // namespace

BatchRender::BatchRender (const RenderJob& j, const RenderSettings& s) : job (j), settings (s), items ((size_t) j.batchInputs.size())
{
    for (size_t i = 0; i < items.size(); ++i)
    {
        items[i].input = job.batchInputs[(int) i];
        items[i].output = job.outputFolder->getChildFile (items[i].input.getFileNameWithoutExtension() + ".wav");
    }
}

int BatchRender::run()
{
    if (! job.outputFolder->isDirectory() && ! job.outputFolder->createDirectory())
        throw fileError ("cannot make the output folder " + job.outputFolder->getFullPathName().toStdString());
    refuseOverwritingInputs();

    std::vector<std::thread> workers;
    // No more threads start than there are items, so none starts without work.
    for (size_t i = 0; i < std::min ((size_t) job.jobs, items.size()); ++i)
        workers.emplace_back ([this] { work(); });
    // Runs on the calling thread and returns only once finishedItems reaches the item count.
    drawProgress();
    for (auto& w : workers)
        w.join();

    SummaryTable table;
    for (const auto& item : items)
    {
        if (item.result.has_value())
            table.addRendered (*item.result);
        else
        {
            std::cerr << "kelvane-render: " << item.error << "\n";
            table.addFailed (item.input, item.error);
        }
    }
    std::cerr << std::flush;
    std::cout << table.text (*job.outputFolder) << std::flush;
    const bool allRendered = std::all_of (items.begin(), items.end(), [] (const Item& i) { return i.result.has_value(); });
    // Any failure, refused or thrown, makes the exit code fileProblem.
    return allRendered ? 0 : CliError::fileProblem;
}

void BatchRender::refuseOverwritingInputs()
{
    for (auto& item : items)
        for (const auto& other : items)
            if (FileRender::sameFile (item.output, other.input))
            {
                item.error = "the output would overwrite the input " + other.input.getFullPathName();
                item.fraction = 1.0;
                // Counting the item as finished here lets the progress loop end even though no
                // worker renders it, and its non-empty error makes work skip it.
                ++finishedItems;
                break;
            }
}

void BatchRender::work()
{
    // nextItem++ is atomic, so each index goes to exactly one worker, and a worker stops once the
    // counter passes the end.
    for (size_t i; (i = nextItem++) < items.size();)
    {
        if (items[i].error.isEmpty())
        {
            render (items[i]);
            items[i].fraction = 1.0;
            ++finishedItems;
        }
    }
}

void BatchRender::render (Item& item)
{
    std::unique_ptr<VcaProcessor> processor;
    try
    {
        {
            const std::lock_guard<std::mutex> lock (processorLifetimes);
            // Only the making and destroying of processors is serialized by processorLifetimes;
            // settings and the render itself run outside the lock.
            processor = std::make_unique<VcaProcessor>();
        }
        settings.applyTo (*processor);
        item.result = FileRender::run (item.input, item.output, sideChainOf (job), *processor, job.blockSize, job.bits,
                                       [&item] (double f) { item.fraction = std::max (f, 0.0); });
    }
    catch (const std::exception& e)
    {
        // Any exception, CliError included, becomes this item's error and the batch goes on.
        item.error = e.what();
    }
    const std::lock_guard<std::mutex> lock (processorLifetimes);
    processor.reset();
}

void BatchRender::drawProgress()
{
    ProgressBar bar (0.0);
    for (;;)
    {
        const auto finished = finishedItems.load();
        double sum = 0.0;
        for (const auto& item : items)
            sum += item.fraction.load();
        bar.update (sum / (double) items.size(),
                    std::to_string (finished) + " of " + std::to_string (items.size()) + " files done");
        if (finished == items.size())
            return;
        std::this_thread::sleep_for (std::chrono::milliseconds (progressIntervalMs));
    }
}

} // namespace render
