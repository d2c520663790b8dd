/*
 * Keeps open gestures in a map by bind key. begin starts the host gesture on each parameter and
 * then holds the values; end closes and releases them. endAll ends entries one at a time until the
 * map is empty.
 */
#include "GestureLedger.h"

namespace sv
{
void GestureLedger::begin (const juce::String& bind)
{
    // A repeated begin is ignored, so the host sees one begin for each end.
    if (open.count (bind) != 0)
        return;
    auto params = values.parametersOf (bind);
    if (params.empty())
        return;
    for (auto* param : params)
        param->beginChangeGesture();
    open[bind] = std::move (params);
    values.hold (bind);
}

void GestureLedger::end (const juce::String& bind)
{
    const auto found = open.find (bind);
    if (found == open.end())
        return;
    for (auto* param : found->second)
        param->endChangeGesture();
    // Released before the erase: bind may be the erased entry's own key.
    values.release (bind);
    open.erase (found);
}

void GestureLedger::endAll()
{
    while (! open.empty())
        end (open.begin()->first);
    values.releaseAll();
}
} // namespace sv
