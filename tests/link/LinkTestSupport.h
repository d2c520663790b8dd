#pragma once

#include "link/OsGlobalChoice.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <utility>

/** A fresh folder under the system's temporary folder, removed with the object. */
struct TempFolder
{
    TempFolder() { dir.createDirectory(); }
    ~TempFolder() { dir.deleteRecursively(); }

    juce::File file (const char* name) const { return dir.getChildFile (name); }

    const juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getNonexistentChildFile ("kelvane-link", {}, false);
};

/** A preferences file of the test's own and the process record back at its start
    values (4x live, 16x render). */
class SharedStoreTest : public ::testing::Test
{
protected:
    SharedStoreTest()
    {
        record.live = 2;
        record.render = 4;
    }

    std::pair<int, int> recordPair() const { return { record.live.load(), record.render.load() }; }

    TempFolder folder;
    juce::File file = folder.file ("com.solvarin.suite.prefs");
    sv::OsGlobalChoice& record = sv::OsGlobalChoice::instance();
};
