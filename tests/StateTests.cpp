/*
 * Tests how the processor saves and restores its parameters: the blob's layout, round trips
 * between instances, an older state lacking newer parameters, foreign or malformed XML, corrupt or
 * random bytes, non-finite values, and a restore into a processor that has been playing. The
 * helpers read and set values in each parameter's own units, wrap any text in the saved blob
 * layout, and snapshot all parameters in the order expectedParameters lists them, so two snapshots
 * compare entry by entry.
 */
#include "ExpectedParameters.h"
#include "PluginProcessor.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <random>

namespace
{
float rawValue (VcaProcessor& p, const juce::String& id) { return p.apvts.getRawParameterValue (id)->load(); }

// Takes the value in the parameter's own units and sets it through 0..1 as a host would; the id
// must name an existing parameter.
void setRaw (VcaProcessor& p, const juce::String& id, float v)
{
    auto* prm = p.apvts.getParameter (id);
    prm->setValueNotifyingHost (prm->convertTo0to1 (v));
}

juce::MemoryBlock blobWithText (const juce::String& text)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    // Lays out a blob as the state does: a fixed four-byte header, the text's length in UTF-8
    // bytes, the text and a closing zero byte. The stream writes ints little-endian, so a 10-byte
    // text gives a 19-byte blob whose length field reads 10, the size less 9.
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return blob;
}

std::vector<float> snapshot (VcaProcessor& p)
{
    std::vector<float> values;
    for (const auto& e : expectedParameters())
        values.push_back (rawValue (p, e.id));
    return values;
}
} // namespace

TEST (State, RoundTripBetweenInstancesKeepsEveryValue)
{
    // Seventeen values in each parameter's own units; the loop at the end requires this list to
    // cover every expected parameter, so a new parameter fails the test until it is added here.
    const std::pair<const char*, float> settings[] = {
        { "inputGain", 3.5f }, { "outputGain", -7.2f }, { "threshold", -30.1f }, { "attack", 12.5f },
        { "release", 850.0f }, { "releaseAuto", 1.0f }, { "scHpFreq", 120.0f }, { "ratio", 4.0f },
        { "mixWetDry", 0.25f }, { "osLive", 1.0f }, { "osRender", 7.0f }, { "osGlobal", 1.0f },
        { "vuRef", 3.0f }, { "assistDepth", 2.0f }, { "scSource", 1.0f }, { "scListen", 1.0f },
        { "stereoLink", 35.0f },
    };
    VcaProcessor source, target;
    for (auto [id, v] : settings)
        setRaw (source, id, v);

    juce::MemoryBlock blob;
    source.getStateInformation (blob);
    target.setStateInformation (blob.getData(), (int) blob.getSize());

    for (auto [id, v] : settings)
        EXPECT_NEAR (rawValue (target, id), v, 1e-3f) << id;

    // Every parameter has a value of its own above.
    for (const auto& e : expectedParameters())
        EXPECT_TRUE (std::any_of (std::begin (settings), std::end (settings), [&e] (const auto& s) { return e.id == s.first; }))
            << e.id;
}

// A state saved before the side chain's parameters existed (the first release's fourteen)
// sets them to their defaults, whatever they were, so old sessions sound as they did.
TEST (State, AStateWithoutTheSideChainParametersGivesThemTheirDefaults)
{
    juce::MemoryBlock firstRelease;
    // The seed file holds a state from before the side-chain parameters, which the next line
    // confirms by its missing stereoLink id.
    ASSERT_TRUE (juce::File (KELVANE_TEST_DATA "/../fuzz/seeds/state/defaults.bin").loadFileAsData (firstRelease));
    ASSERT_FALSE (firstRelease.toString().contains ("stereoLink"));
    const std::pair<const char*, float> added[] = { { "scSource", 1.0f }, { "scListen", 1.0f }, { "stereoLink", 20.0f } };
    VcaProcessor p;
    // Moving the three added parameters off their defaults first means only the restore can bring
    // them back.
    for (auto [id, v] : added)
        setRaw (p, id, v);

    p.setStateInformation (firstRelease.getData(), (int) firstRelease.getSize());

    for (auto [id, v] : added)
        EXPECT_EQ (rawValue (p, id), p.apvts.getParameter (id)->convertFrom0to1 (p.apvts.getParameter (id)->getDefaultValue()))
            << id;
    // Pins the stereoLink default to the number 100, beyond matching getDefaultValue.
    EXPECT_EQ (rawValue (p, "stereoLink"), 100.0f);
}

TEST (State, BlobIsTheFrameworkXmlWrapper)
{
    VcaProcessor p;
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    const auto* bytes = static_cast<const char*> (blob.getData());
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    // The length field counts the text alone: 4 bytes of header, 4 of length and the closing zero
    // make up the other 9.
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 (bytes + 8));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS>"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    // A fresh instance lists its children in ascending order of id.
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    juce::StringArray ids;
    for (auto* child : xml->getChildIterator())
        ids.add (child->getStringAttribute ("id"));
    auto sorted = ids;
    // StringArray::sort (false) sorts case-sensitively, so the saved ids must already be in that
    // order.
    sorted.sort (false);
    EXPECT_EQ ((size_t) ids.size(), expectedParameters().size());
    EXPECT_EQ (ids, sorted);
}

TEST (State, ForeignRootAndMissingChildren)
{
    VcaProcessor p;
    setRaw (p, "threshold", -40.0f);
    const auto blob = blobWithText (
        R"(<?xml version="1.0" encoding="UTF-8"?> <Other><PARAM id="ratio" value="3"/><PARAM id="attack" value="20"/><PARAM id="nobody" value="5"/></Other>)");
    // The root is not PARAMS and one child names no parameter, yet the known children load;
    // threshold, moved to -40 above and absent here, returns to its default.
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (rawValue (p, "ratio"), 3.0f);
    EXPECT_NEAR (rawValue (p, "attack"), 20.0f, 1e-4f);
    EXPECT_FLOAT_EQ (rawValue (p, "threshold"), -18.0f); // missing child: back to the default
}

TEST (State, BadBlobsChangeNothing)
{
    const auto valid = blobWithText (R"(<PARAMS><PARAM id="threshold" value="-3"/></PARAMS>)");
    auto truncatedLength = valid;
    // Byte 5 is the second byte of the little-endian length and was 0 for this short text, so the
    // length grows by 0x7f00, 32512.
    static_cast<char*> (truncatedLength.getData())[5] = 0x7f; // length far beyond the data

    std::vector<std::pair<const char*, juce::MemoryBlock>> cases;
    // A header alone: the length claims 16 bytes of text that are not there.
    cases.push_back ({ "8 bytes", juce::MemoryBlock ("VC2!\x10\0\0\0", 8) });
    // A length of 1 that covers only the closing zero, so the text is empty.
    cases.push_back ({ "9 bytes, empty text", juce::MemoryBlock ("VC2!\x01\0\0\0\0", 9) });
    cases.push_back ({ "wrong magic", [&] { auto b = valid; static_cast<char*> (b.getData())[0] = 'X'; return b; }() });
    cases.push_back ({ "zero length", [&] { auto b = valid; std::memset (static_cast<char*> (b.getData()) + 4, 0, 4); return b; }() });
    cases.push_back ({ "negative length", [&] { auto b = valid; std::memset (static_cast<char*> (b.getData()) + 4, 0xff, 4); return b; }() });
    cases.push_back ({ "not XML", blobWithText ("threshold=-3") });
    cases.push_back ({ "unterminated XML", blobWithText ("<PARAMS><PARAM id=\"threshold\" value=\"-3\"") });
    cases.push_back ({ "tag opened inside a tag", blobWithText ("<PARAMS><P<PARAM id=\"threshold\" value=\"-3\"/></PARAMS>") });
    cases.push_back ({ "text after a processing instruction", blobWithText ("<PARAMS><?p?>x<PARAM id=\"threshold\" value=\"-3\"/></PARAMS>") });
    cases.push_back ({ "text after an instruction and a comment", blobWithText ("<PARAMS><?p?> <!--c-->x<PARAM id=\"threshold\" value=\"-3\"/></PARAMS>") });
    cases.push_back ({ "unterminated comment", blobWithText ("<PARAMS><!-- <PARAM id=\"threshold\" value=\"-3\"/></PARAMS>") });
    cases.push_back ({ "random bytes", [] { juce::MemoryBlock b (300); juce::Random r (7); r.fillBitsRandomly (b.getData(), b.getSize()); return b; }() });

    for (auto& [name, blob] : cases)
    {
        VcaProcessor p;
        // Each case starts with threshold at -33, off its default, so a reset to defaults would
        // also fail the comparison.
        setRaw (p, "threshold", -33.0f);
        const auto before = snapshot (p);
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (snapshot (p), before) << name;
    }

    VcaProcessor p;
    // Kept out of the bad cases: its text is whole and only the length field overstates it.
    p.setStateInformation (truncatedLength.getData(), (int) truncatedLength.getSize());
    EXPECT_FLOAT_EQ (rawValue (p, "threshold"), -3.0f) << "a length beyond the data uses the bytes present";
}

TEST (State, InstructionsAndCommentsBeforeMarkupStillLoad)
{
    // Instructions, comments and whitespace around the markup, and text after a comment once the
    // last PARAM is read, still load; the bad cases above put stray text before a PARAM.
    for (const char* text : { "<?xml version=\"1.0\"?>\n<!-- saved -->\n<PARAMS><PARAM id=\"threshold\" value=\"-3\"/></PARAMS>",
                              "<PARAMS><?p?> <!--c--> <?q?><PARAM id=\"threshold\" value=\"-3\"/><?r?></PARAMS><?s?>",
                              "<PARAMS><PARAM id=\"threshold\" value=\"-3\"/><!--c-->x</PARAMS>" })
    {
        VcaProcessor p;
        const auto blob = blobWithText (text);
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_FLOAT_EQ (rawValue (p, "threshold"), -3.0f) << text;
    }
}

TEST (State, NonFiniteStoredValuesFallBackToDefaults)
{
    VcaProcessor p;
    // A stored value that is not finite gives way to its parameter's default, threshold -18 dB,
    // attack 5 ms, release 200 ms, while the finite ratio of 1 is kept.
    const auto blob = blobWithText (R"(<PARAMS><PARAM id="threshold" value="nan"/><PARAM id="attack" value="inf"/><PARAM id="release" value="-inf"/><PARAM id="ratio" value="1"/></PARAMS>)");
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (rawValue (p, "threshold"), -18.0f);
    EXPECT_NEAR (rawValue (p, "attack"), 5.0f, 1e-4f);
    EXPECT_NEAR (rawValue (p, "release"), 200.0f, 1e-3f);
    EXPECT_FLOAT_EQ (rawValue (p, "ratio"), 1.0f);
}

TEST (State, MutatedBlobsNeverCrashOrLeaveARange)
{
    VcaProcessor source;
    juce::MemoryBlock valid;
    source.getStateInformation (valid);

    std::mt19937 rng (1234);
    // One processor takes every round, so each restore starts from whatever the previous round
    // left, and a failure names its round under the fixed seed.
    VcaProcessor p;
    for (int round = 0; round < 3000; ++round)
    {
        juce::MemoryBlock blob = valid;
        auto* bytes = static_cast<unsigned char*> (blob.getData());
        const int edits = 1 + (int) (rng() % 8);
        for (int e = 0; e < edits; ++e)
        {
            // Edits fall after the 8-byte header, so header and length stay intact and the parser
            // reaches the mutated text; a truncation keeps at least 9 bytes, so the size less 8
            // never reaches 0.
            const auto at = 8 + rng() % (blob.getSize() - 8);
            switch (rng() % 4)
            {
                case 0: bytes[at] = (unsigned char) rng(); break;
                case 1: bytes[at] = (unsigned char) "0123456789.-eE"[rng() % 14]; break;
                // setSize can move the data, so the byte pointer is fetched again.
                case 2: blob.setSize (at + 1); bytes = static_cast<unsigned char*> (blob.getData()); break;
                default: bytes[at] ^= 0x20; break;
            }
        }
        // Every tenth round replaces the blob with 0 to 199 random bytes, header included.
        if (round % 10 == 0)
        {
            blob.setSize (rng() % 200);
            juce::Random (round).fillBitsRandomly (blob.getData(), blob.getSize());
        }
        p.setStateInformation (blob.getData(), (int) blob.getSize());

        for (const auto& e : expectedParameters())
        {
            const auto& id = e.id;
            auto* prm = p.apvts.getParameter (id);
            const float v = rawValue (p, id);
            const auto& range = prm->getNormalisableRange();
            // Whatever a blob holds, each value must end finite and inside its parameter's range.
            ASSERT_TRUE (std::isfinite (v)) << id << " round " << round;
            ASSERT_GE (v, range.start) << id << " round " << round;
            ASSERT_LE (v, range.end) << id << " round " << round;
        }
    }
}

// A host may restore a state into a processor that is prepared and has been playing
// other settings: from the next block on it must sound like a fresh processor that was
// given the state before its preparation.
TEST (State, RestoreIntoARunningProcessorSoundsLikeAFreshOne)
{
    const struct
    {
        const char* name;
        int channels;
        bool offline;
        std::vector<std::pair<const char*, float>> restored;
    } cases[] = {
        { "gains, mix and live 16x", 2, false, { { "inputGain", 6.0f }, { "outputGain", -4.5f }, { "mixWetDry", 0.4f }, { "osLive", 4.0f } } },
        { "live Off, slow attack", 2, false, { { "osLive", 0.0f }, { "attack", 60.0f }, { "threshold", -30.0f } } },
        { "mono, auto release, side-chain filter", 1, false, { { "releaseAuto", 1.0f }, { "scHpFreq", 150.0f }, { "inputGain", -3.0f } } },
        { "render 128x", 2, true, { { "osRender", 7.0f }, { "ratio", 4.0f }, { "mixWetDry", 0.7f } } },
    };
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VcaProcessor donor;
        for (const auto& [id, v] : c.restored)
            setRaw (donor, id, v);
        juce::MemoryBlock state;
        donor.getStateInformation (state);

        VcaProcessor running, fresh;
        // Both processors get the same bus layout and realtime mode before preparing, so only the
        // order of restore and preparation differs between them.
        for (auto* p : { &running, &fresh })
        {
            ASSERT_TRUE (test::setChannels (*p, c.channels));
            p->setNonRealtime (c.offline);
        }
        running.prepareToPlay (rate, blockSize);
        auto earlier = test::makeSine (c.channels, 48000, rate, 330.0, 0.7f);
        // One second of a loud 330 Hz sine leaves the running processor with history from its
        // earlier settings.
        test::renderBlocks (running, earlier, blockSize);
        running.setStateInformation (state.getData(), (int) state.getSize());

        // The reference order: state first, then preparation.
        fresh.setStateInformation (state.getData(), (int) state.getSize());
        fresh.prepareToPlay (rate, blockSize);

        // Half a second, 24000 samples, of another tone and phase, copied so both processors
        // render identical input.
        const auto programme = test::makeSine (c.channels, 24000, rate, 1000.0, 0.5f, 0.3);
        auto fromRunning = programme, fromFresh = programme;
        test::renderBlocks (running, fromRunning, blockSize);
        test::renderBlocks (fresh, fromFresh, blockSize);
        // Samples are compared exactly, not within a tolerance, so any history left by the earlier
        // audio fails.
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < programme.getNumSamples(); ++i)
                ASSERT_EQ (fromRunning.getSample (ch, i), fromFresh.getSample (ch, i)) << "channel " << ch << ", sample " << i;
        EXPECT_EQ (running.getLatencySamples(), fresh.getLatencySamples());
    }
}
