#include "ControlPortSync.h"

#include "PluginProcessor.h"

#include <cmath>

namespace sv
{

ControlPortSync::ControlPortSync (VcaProcessor& processor)
    : numControls (numParameters),
      controls (std::make_unique<Control[]> ((size_t) numControls))
{
    // Control i is the parameter of table row i (Lv2PortLayout places its port).
    for (const auto& row : parameterTable)
    {
        auto& control = controls[(size_t) row.param];
        control.parameter = processor.apvts.getParameter (row.id);
        control.raw = processor.apvts.getRawParameterValue (row.id);
        jassert (control.parameter != nullptr && control.raw != nullptr);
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
