// libFuzzer target: arbitrary bytes offered to setStateInformation, as a host restoring
// a damaged project would. Each input starts from the default state.
#include "FuzzChecks.h"
#include "FuzzerEntryPoints.h"
#include "PluginProcessor.h"

#include <cmath>

namespace
{
struct Harness
{
    juce::ScopedJuceInitialiser_GUI juce;
    VcaProcessor processor;
    juce::MemoryBlock defaults;
    juce::AudioBuffer<float> buffer { 2, 64 };
    juce::MidiBuffer midi;

    Harness()
    {
        processor.prepareToPlay (48000.0, 64);
        processor.getStateInformation (defaults);
    }
};

Harness* harness = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    harness = new Harness(); // lives until exit: the framework's singletons go last
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto& p = harness->processor;
    p.setStateInformation (harness->defaults.getData(), (int) harness->defaults.getSize());
    p.setStateInformation (data, (int) std::min<size_t> (size, (size_t) std::numeric_limits<int>::max()));

    // Whatever was adopted is a legal value of every parameter...
    requireEveryParameterInRange (p);

    // ...its save restores cleanly...
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    p.setStateInformation (saved.getData(), (int) saved.getSize());

    // ...and the signal path runs on it.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            harness->buffer.setSample (c, i, 0.5f * std::sin (0.1f * (float) i));
    p.processBlock (harness->buffer, harness->midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            require (std::isfinite (harness->buffer.getSample (c, i)), "non-finite output");
    return 0;
}
