/*
 * Tests the store format behind the shared choice: key=value lines, each key once, each line ended
 * by a newline. A value counts as a number only when it is an exact 32-bit decimal. parse accepts
 * only whole well-formed texts and format writes entries back. update rewrites the file from what
 * read returns. fileForDomain picks the folder from an override variable or from the user's
 * configuration folder.
 */
#include "link/SharedPrefs.h"
#include "LinkTestSupport.h"

#include <gtest/gtest.h>
#include <climits>
#include <cstdlib>
#include <random>

using namespace std::string_literals;

using sv::SharedPrefs;

TEST (SharedPrefs, AcceptsOnlyExact32BitIntegers)
{
    // Only an optional minus and decimal digits pass, leading zeros included; a plus sign,
    // whitespace, a carriage return, a fraction, an exponent, a hex prefix or a value beyond
    // INT_MIN..INT_MAX gives nullopt.
    const struct { const char* text; std::optional<int> value; } cases[] = {
        { "0", 0 }, { "3", 3 }, { "-7", -7 }, { "007", 7 },
        { "2147483647", INT_MAX }, { "-2147483648", INT_MIN },
        { "2147483648", std::nullopt }, { "-2147483649", std::nullopt }, { "99999999999999999999", std::nullopt },
        { "", std::nullopt }, { "-", std::nullopt }, { "+3", std::nullopt }, { " 3", std::nullopt },
        { "3 ", std::nullopt }, { "3.0", std::nullopt }, { "3e0", std::nullopt }, { "0x3", std::nullopt },
        { "fast", std::nullopt }, { "--3", std::nullopt }, { "3\r", std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (SharedPrefs::toInt32 (c.text), c.value);
    }
}

TEST (SharedPrefs, ParsesOnlyWholeWellFormedFiles)
{
    // The empty text is accepted as no entries, and a value may be empty or hold further '='
    // signs; an empty key, a blank line, a repeated key, a NUL byte or a missing final newline
    // rejects the whole text.
    const struct { std::string text; bool accepted; } cases[] = {
        { "", true },
        { "a=1\nb=two words\n", true },
        { "a=\n", true },
        { "a=x=y\n", true },
        { "a=1\nb=2", false },  // last line cut short
        { "a=1\na=2\n", false }, // which one?
        { "=1\n", false },
        { "a=1\n\n", false },
        { "just text\n", false },
        { "a=1\0\n"s, false },
        { "{\"osGlobalLive\": 3}\n", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (SharedPrefs::parse (c.text).has_value(), c.accepted);
    }
    // A line splits at its first '=', so "a=x=y" gives key "a" and value "x=y".
    EXPECT_EQ (SharedPrefs::parse ("b=2\na=x=y\n"), (SharedPrefs::Entries { { "a", "x=y" }, { "b", "2" } }));
}

TEST (SharedPrefs, WhatParseAcceptsFormatsBackToTheSameEntries)
{
    // Bytes from a small alphabet so that well-formed files turn up often.
    std::mt19937 rng (1234);
    // The s literal keeps the NUL inside the alphabet.
    const std::string alphabet = "ab=\n1-\0x"s;
    int accepted = 0;
    for (int round = 0; round < 5000; ++round)
    {
        // Texts are 0 to 23 bytes long, and the fixed seed makes every run draw the same texts.
        std::string text (rng() % 24, ' ');
        for (auto& c : text)
            c = alphabet[rng() % alphabet.size()];
        if (const auto entries = SharedPrefs::parse (text))
        {
            ++accepted;
            EXPECT_EQ (SharedPrefs::parse (SharedPrefs::format (*entries)), entries) << text;
        }
    }
    // Guards against a run that accepts so few texts that the round trip is barely checked.
    EXPECT_GT (accepted, 100);
}

class SharedPrefsFile : public ::testing::Test
{
protected:
    TempFolder folder;
    // The "nested" folder does not exist yet, so the first update has to create it.
    juce::File file = folder.dir.getChildFile ("nested").getChildFile ("domain.prefs");
    SharedPrefs prefs { file };
};

TEST_F (SharedPrefsFile, UpdateCreatesTheFolderAndKeepsOtherKeys)
{
    EXPECT_TRUE (prefs.read().empty());
    ASSERT_TRUE (prefs.update ([] (auto& e) { e["other"] = "kept"; e["n"] = "1"; }));
    ASSERT_TRUE (prefs.update ([] (auto& e) { e["n"] = "2"; }));

    EXPECT_EQ (prefs.read(), (SharedPrefs::Entries { { "n", "2" }, { "other", "kept" } }));
    // Keys are written in sorted order, one line each.
    EXPECT_EQ (file.loadFileAsString(), "n=2\nother=kept\n");
    // The update leaves no temporary sibling file behind.
    EXPECT_FALSE (file.getSiblingFile ("domain.prefs.tmp").exists());
}

TEST_F (SharedPrefsFile, ReadsFilesThatAreNotOursAsEmpty)
{
    ASSERT_TRUE (prefs.update ([] (auto& e) { e["n"] = "1"; }));
    // A cut-short last line, a file of over 70 KiB and binary bytes all read as empty.
    const std::string notOurs[] = { "n=1\nhalf a line", std::string (70 * 1024, 'x') + "=1\n", "\x89PNG\r\n" };
    for (const auto& text : notOurs)
    {
        file.replaceWithData (text.data(), text.size());
        EXPECT_TRUE (prefs.read().empty());
    }

    // A corrupt file is replaced whole by the next update.
    ASSERT_TRUE (prefs.update ([] (auto& e) { e["n"] = "5"; }));
    EXPECT_EQ (file.loadFileAsString(), "n=5\n");

    file.deleteFile();
    ASSERT_TRUE (file.createDirectory()); // something that is not a regular file
    // A directory at the path also reads as empty.
    EXPECT_TRUE (prefs.read().empty());
}

TEST (SharedPrefs, FileLivesInTheOverrideOrTheUsersConfigFolder)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto savedOverride = juce::SystemStats::getEnvironmentVariable (SharedPrefs::folderVariable, {});
    const auto savedXdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

    // An override folder is used as given. Otherwise an absolute XDG_CONFIG_HOME gets a "solvarin"
    // subfolder, and a relative or empty one falls back to ".config/solvarin" in the home folder.
    const struct { const char* override; const char* xdg; juce::File expected; } cases[] = {
        { "/tmp/prefs-here", "/x/config", juce::File ("/tmp/prefs-here/d.prefs") },
        { "", "/x/config", juce::File ("/x/config/solvarin/d.prefs") },
        { "", "relative/config", home.getChildFile (".config/solvarin/d.prefs") },
        { "", "", home.getChildFile (".config/solvarin/d.prefs") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected.getFullPathName());
        ::setenv (SharedPrefs::folderVariable, c.override, 1);
        ::setenv ("XDG_CONFIG_HOME", c.xdg, 1);
        EXPECT_EQ (SharedPrefs::fileForDomain ("d"), c.expected);
    }

    ::setenv (SharedPrefs::folderVariable, savedOverride.toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", savedXdg.toRawUTF8(), 1);
}
