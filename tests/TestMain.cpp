#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The parameter tree and the editor want a message manager, as in a host.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
