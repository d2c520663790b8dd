/*
 * Plays the programme through one instance at 48 kHz for a given time, pacing blocks like a sound
 * card while a second thread changes random parameters. Timing is measured around each driver
 * block; the result passes only on clean findings and no counted allocations.
 */
#include "Soak.h"
#include "Driver.h"

#include <atomic>
#include <thread>

CheckResult soak (const PluginSource& source, double seconds)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    juce::String error;
    auto instance = source.create (rate, block, error);
    if (instance == nullptr)
        return { false, error };
    instance->prepareToPlay (rate, block);

    Driver driver (*instance, rate, block, 23);
    std::atomic<bool> done { false };
    // The automation thread sets one random parameter to a random value, then sleeps 5 to 44 ms,
    // until done is set.
    std::thread automation ([&] {
        juce::Random random (29);
        const auto& params = instance->getParameters();
        while (! done.load())
        {
            params[random.nextInt (params.size())]->setValue (random.nextFloat());
            std::this_thread::sleep_for (std::chrono::milliseconds (5 + random.nextInt (40)));
        }
    });

    // For 60 s this is 60 × 48000 / 512 = 5625 blocks, each 10.67 ms long.
    const auto blocks = (std::int64_t) (seconds * rate / block);
    const double blockMs = 1000.0 * block / rate;
    double busiestMs = 0.0, totalMs = 0.0;
    runOnAudioThread ([&] {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        for (std::int64_t b = 0; b < blocks; ++b)
        {
            const auto before = juce::Time::getMillisecondCounterHiRes();
            driver.process (block);
            const auto took = juce::Time::getMillisecondCounterHiRes() - before;
            busiestMs = std::max (busiestMs, took);
            totalMs += took;
            // Paced like a sound card: the next block is due one block length later.
            const auto due = start + (double) (b + 1) * blockMs;
            const auto wait = due - juce::Time::getMillisecondCounterHiRes();
            if (wait > 0.0)
                std::this_thread::sleep_for (std::chrono::microseconds ((int) (wait * 1000.0)));
        }
    });
    // The automation thread holds references to instance, so it is stopped and joined before the
    // instance goes out of scope.
    done = true;
    automation.join();

    const auto& f = driver.findings;
    const auto detail = juce::String (seconds, 0) + " s of automated programme: " + f.describe() + ", " + juce::String (f.allocations)
                      + " allocations; load mean "
                      + juce::String (100.0 * totalMs / (blocks * blockMs), 1) + "%, busiest block " + juce::String (busiestMs, 2)
                      + " ms of " + juce::String (blockMs, 2) + " ms";
    // The load figures appear only in the detail; they never decide whether the soak passes.
    return { f.clean() && f.allocations == 0, detail };
}
