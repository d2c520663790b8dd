#include "StateReader.h"
#include "StateScreen.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace
{
/** A stored value that is not a finite number would reach the audio thread unclamped
    (range clamping lets NaN through), so it is dropped and the parameter falls back
    to its default like a missing value. */
void dropNonFiniteValues (juce::ValueTree& tree)
{
    for (auto child : tree)
    {
        const auto v = child.getProperty ("value");
        if (! v.isVoid() && ! std::isfinite ((double) v))
            child.removeProperty ("value", nullptr);
    }
}
} // namespace

juce::ValueTree StateReader::read (const void* data, int size)
{
    if (! StateScreen::isSafeToParse (data, size))
        return {};
    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, size);
    if (xml == nullptr)
        return {};
    auto tree = juce::ValueTree::fromXml (*xml);
    if (tree.isValid())
        dropNonFiniteValues (tree);
    return tree;
}
