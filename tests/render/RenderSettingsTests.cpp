/*
 * Checks the renderer's --list, --version and --state options against a VcaProcessor built in the
 * test. --list must show every parameter's id, name, label, accepted values and default, and --set
 * must accept each listed default back. A state is saved in three forms (the raw
 * getStateInformation bytes, a settings file holding it as Base64, and bare Base64 text), and each
 * form must render exactly as the matching --set arguments do, with a later --set still overriding
 * it. Files that are not states must fail with exit code 1, one line and no output file.
 */
#include "RenderCliRig.h"

using namespace rendertest;

namespace
{
/** Every parameter a processor has, as the host sees it. */
std::vector<const juce::RangedAudioParameter*> parametersOf (const VcaProcessor& p)
{
    // dynamic_cast yields null for a parameter that is not a RangedAudioParameter; the test
    // asserts on each entry before using it.
    std::vector<const juce::RangedAudioParameter*> all;
    for (auto* param : p.getParameters())
        all.push_back (dynamic_cast<const juce::RangedAudioParameter*> (param));
    return all;
}

juce::String lineFor (const juce::String& listing, const juce::String& id)
{
    // A line matches only when its first space-separated word equals the id, so an id that is a
    // prefix of another's cannot match; with no match the result is an empty string.
    for (const auto& line : juce::StringArray::fromLines (listing))
        if (line.upToFirstOccurrenceOf (" ", false, false) == id)
            return line;
    return {};
}

/** Saves a state as the Standalone's "Save current state..." does: the processor's
    getStateInformation written to the chosen file as it is. */
void saveAsStandaloneDoes (VcaProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock data;
    processor.getStateInformation (data);
    ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
}

/** Keeps the state as the Standalone does between sessions: Base64 under "filterState"
    in its settings file, written by the framework's properties file. */
void keepAsStandaloneSettingsDo (VcaProcessor& processor, const juce::File& file)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Kelvane";
    options.filenameSuffix = ".settings";
    // The PropertiesFile opens the given file directly, so it lands in the test folder rather than
    // a location built from the options.
    juce::PropertiesFile settings (file, options);
    juce::MemoryBlock data;
    processor.getStateInformation (data);
    settings.setValue ("filterState", data.toBase64Encoding());
    // saveIfNeeded writes because setValue changed the contents, and returns false if the write
    // fails.
    ASSERT_TRUE (settings.saveIfNeeded());
}

} // namespace

TEST_F (RenderCli, ListsEveryParameterFromTheProcessorsOwnDescription)
{
    const auto run = runRenderer ({ "--list" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const VcaProcessor processor;
    const auto parameters = parametersOf (processor);
    // --list prints exactly one line more than the processor has parameters.
    EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), (int) parameters.size() + 1) << run.output;

    for (const auto* p : parameters)
    {
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (p->getParameterID());
        const auto line = lineFor (run.output, p->getParameterID());
        ASSERT_TRUE (line.isNotEmpty()) << "missing from --list:\n" << run.output;
        // getName (64) gives the parameter's name cut to at most 64 characters.
        EXPECT_TRUE (line.contains (p->getName (64))) << line;
        EXPECT_TRUE (line.contains (p->getLabel())) << line;

        juce::StringArray accepted;
        juce::String byDefault;
        const auto normalisedDefault = p->getDefaultValue();
        if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (p))
        {
            accepted = choice->choices;
            // The normalised default is turned into a choice index, and the name at that index is
            // the default the line must show.
            byDefault = choice->choices[(int) choice->convertFrom0to1 (normalisedDefault)];
        }
        else if (dynamic_cast<const juce::AudioParameterBool*> (p) != nullptr)
        {
            accepted = { "on", "off" };
            // Only a normalised default strictly above 0.5 counts as "on".
            byDefault = normalisedDefault > 0.5f ? "on" : "off";
        }
        else
        {
            const auto& range = p->getNormalisableRange();
            // A numeric parameter's accepted values are shown as its range, "start to end", in
            // juce::String's formatting of the two floats.
            accepted = { juce::String (range.start) + " to " + juce::String (range.end) };
            byDefault = juce::String (p->convertFrom0to1 (normalisedDefault));
        }
        for (const auto& value : accepted)
            EXPECT_TRUE (line.contains (value)) << value << " in: " << line;
        // The default must be the last word on the line.
        EXPECT_TRUE (line.trimEnd().endsWith (" " + byDefault)) << "default " << byDefault << " in: " << line;

        // What --list shows is what --set takes.
        writeWav (file ("in.wav"), test::makeSine (1, 600, 48000.0, 440.0, 0.5f), 48000.0, 16);
        // Feeding the listed default back through --set proves that the text --list shows is text
        // --set takes.
        const auto set = runRenderer ({ path ("in.wav"), path ("out.wav"), "--set", p->getParameterID() + "=" + byDefault });
        EXPECT_EQ (set.exitCode, 0) << set.output;
    }
}

TEST_F (RenderCli, TellsItsVersion)
{
    const auto run = runRenderer ({ "--version" });
    EXPECT_EQ (run.exitCode, 0);
    // The output must be exactly the name, a space, the version and one newline.
    EXPECT_EQ (run.output, "kelvane-render " KELVANE_VERSION "\n");
}

TEST_F (RenderCli, StartsFromAStateSavedByTheStandaloneAndLetsSetOverrideIt)
{
    VcaProcessor dialledIn;
    test::setParam (dialledIn, "threshold", -33.0f);
    // The stored 3.0 is a choice index; the same setting is spelled ratio=8 in sameBySet below.
    test::setParam (dialledIn, "ratio", 3.0f); // 8:1
    test::setParam (dialledIn, "attack", 0.7f);
    test::setParam (dialledIn, "osRender", 1.0f); // 2x
    test::setParam (dialledIn, "outputGain", 4.5f);
    saveAsStandaloneDoes (dialledIn, file ("saved.state"));
    keepAsStandaloneSettingsDo (dialledIn, file ("Kelvane.settings"));
    juce::MemoryBlock blob;
    dialledIn.getStateInformation (blob);
    // The third form is the same blob as plain Base64 text in a file of its own.
    file ("host.b64").replaceWithText (blob.toBase64Encoding());

    writeWav (file ("in.wav"), test::makeSine (2, 24000, 48000.0, 150.0, 0.8f), 48000.0, 24);
    const juce::StringArray sameBySet { "--set", "threshold=-33", "--set", "ratio=8", "--set", "attack=0.7",
                                        "--set", "osRender=2x", "--set", "outputGain=4.5" };
    auto bySetArgs = juce::StringArray { path ("in.wav"), path ("byset.wav") };
    bySetArgs.addArray (sameBySet);
    ASSERT_EQ (runRenderer (bySetArgs).exitCode, 0);
    auto overriddenArgs = juce::StringArray { path ("in.wav"), path ("overridden.wav") };
    overriddenArgs.addArray (sameBySet);
    overriddenArgs.addArray ({ "--set", "threshold=-12" });
    ASSERT_EQ (runRenderer (overriddenArgs).exitCode, 0);
    ASSERT_EQ (runRenderer ({ path ("in.wav"), path ("default.wav") }).exitCode, 0);
    // Without this difference, matching byset.wav below would prove nothing, since a state ignored
    // entirely would also match the default render.
    ASSERT_FALSE (bytesOf (file ("byset.wav")) == bytesOf (file ("default.wav"))) << "the settings make a difference";

    // Each of the three forms must be recognised as the same state.
    for (const auto* stateFile : { "saved.state", "Kelvane.settings", "host.b64" })
    {
        SCOPED_TRACE (stateFile);
        const auto run = runRenderer ({ path ("in.wav"), path ("state.wav"), "--state", path (stateFile) });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (bytesOf (file ("state.wav")) == bytesOf (file ("byset.wav")));

        // --set after --state must override only the threshold, matching the render with
        // threshold=-12 added last.
        const auto overridden = runRenderer ({ path ("in.wav"), path ("state.wav"), "--state", path (stateFile),
                                               "--set", "threshold=-12" });
        ASSERT_EQ (overridden.exitCode, 0) << overridden.output;
        EXPECT_TRUE (bytesOf (file ("state.wav")) == bytesOf (file ("overridden.wav")));
    }
}

TEST_F (RenderCli, AFileThatIsNotAStateIsAClearError)
{
    writeWav (file ("in.wav"), test::makeSine (1, 4800, 48000.0, 440.0, 0.5f), 48000.0, 16);
    file ("notes.txt").replaceWithText ("threshold -20, ratio 4");
    juce::MemoryBlock otherXml;
    // This is valid binary XML with another root tag, which must draw the same "damaged" message
    // as a truncated state.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SOMETHING_ELSE"), otherXml);
    file ("other.state").replaceWithData (otherXml.getData(), otherXml.getSize());
    juce::MemoryBlock cut;
    VcaProcessor p;
    p.getStateInformation (cut);
    // Half of a real state's blob makes a damaged one.
    cut.setSize (cut.getSize() / 2);
    file ("cut.state").replaceWithData (cut.getData(), cut.getSize());

    const struct { const char* what; const char* name; const char* message; } cases[] = {
        { "text", "notes.txt", "is not a Kelvane state (use a file saved with" },
        { "audio", "in.wav", "is not a Kelvane state (use a file saved with" },
        { "another plug-in's state", "other.state", "is not a Kelvane state (its contents are damaged" },
        { "a damaged state", "cut.state", "is not a Kelvane state (its contents are damaged" },
        { "missing", "nope.state", "cannot read" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto run = runRenderer ({ path ("in.wav"), path ("out.wav"), "--state", path (c.name) });
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.startsWith ("kelvane-render: --state: ")) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        // The message must be a single line: after trimming its end, no newline is left.
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << run.output;
        EXPECT_FALSE (file ("out.wav").exists());
    }
}
