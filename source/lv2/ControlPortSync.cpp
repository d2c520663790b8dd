#include "ControlPortSync.h"

#include "PluginProcessor.h"

#include <cmath>

namespace sv
{

ControlPortSync::ControlPortSync (VcaProcessor& processor)
    : numControls (processor.getParameters().size()),
      controls (std::make_unique<Control[]> ((size_t) numControls))
{
    for (int i = 0; i < numControls; ++i)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[i]);
        jassert (parameter != nullptr);
        controls[(size_t) i].parameter = parameter;
        controls[(size_t) i].raw = processor.apvts.getRawParameterValue (parameter->getParameterID());
    }
    startTimer (notifyIntervalMs);
}

ControlPortSync::~ControlPortSync()
{
    stopTimer();
}

void ControlPortSync::connect (int control, const float* port) noexcept
{
    if (juce::isPositiveAndBelow (control, numControls))
        controls[(size_t) control].port = port;
}

void ControlPortSync::applyChangedPorts() noexcept
{
    for (int i = 0; i < numControls; ++i)
    {
        auto& c = controls[(size_t) i];
        if (c.port == nullptr)
            continue;
        const float value = *c.port;
        if (! std::isfinite (value) || (c.seen && value == c.lastSeen))
            continue;
        c.lastSeen = value;
        c.seen = true;

        // The same round trip through the normalised value that every other way of
        // setting the parameter takes, so the signal path hears exactly the same value.
        const float normalised = c.parameter->convertTo0to1 (value);
        c.parameter->setValue (normalised);
        c.raw->store (c.parameter->convertFrom0to1 (normalised), std::memory_order_relaxed);
        c.changed.store (true, std::memory_order_release);
    }
}

void ControlPortSync::takeEveryPortNextRun() noexcept
{
    for (int i = 0; i < numControls; ++i)
        controls[(size_t) i].seen = false;
}

void ControlPortSync::notifyListeners()
{
    passingOn = true;
    for (int i = 0; i < numControls; ++i)
        if (controls[(size_t) i].changed.exchange (false, std::memory_order_acquire))
            controls[(size_t) i].parameter->sendValueChangedMessageToListeners (controls[(size_t) i].parameter->getValue());
    passingOn = false;
}

} // namespace sv
