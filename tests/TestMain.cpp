#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "link/SharedPrefs.h"

#include <cstdlib>
#include <unistd.h>

// The parameter tree and the editor want a message manager, as in a host.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // Processors bring up the oversampling link on the user's shared preferences;
    // the tests get a folder of their own instead, one for each process: test processes
    // started together would otherwise pick the same free name, and the first to end
    // would delete the others' preferences.
    const auto prefsFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getNonexistentChildFile ("kelvane-test-prefs-" + juce::String (::getpid()), {}, false);
    ::setenv (sv::SharedPrefs::folderVariable, prefsFolder.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    prefsFolder.deleteRecursively();
    return result;
}
