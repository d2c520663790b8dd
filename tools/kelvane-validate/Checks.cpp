#include "Checks.h"
#include "Driver.h"
#include "OwnState.h"
#include "params/ParameterSpec.h"

#include <atomic>
#include <dlfcn.h>
#include <thread>

namespace
{
/** The names every format must show: the parameter table's. */
juce::StringArray parameterNames()
{
    juce::StringArray names;
    for (const auto& row : sv::parameterTable)
        names.add (row.name);
    return names;
}

/** The parameters random automation moves: all but the side-chain listen, which with
    nothing on the side chain makes the output silent, the mark these checks read as a
    guard trip. */
juce::Array<juce::AudioProcessorParameter*> automatedParameters (juce::AudioPluginInstance& instance)
{
    auto params = instance.getParameters();
    params.removeFirstMatchingValue (findParameter (instance, sv::spec (sv::Param::scListen).name));
    return params;
}

CheckResult pass (const juce::String& detail) { return { true, detail }; }
CheckResult fail (const juce::String& detail) { return { false, detail }; }

/** A result for a run whose only demand is clean output. */
CheckResult judge (const OutputFindings& f, const juce::String& what)
{
    return { f.clean() && f.samples > 0 && f.peak > 0.0, what + ": " + f.describe() };
}

std::unique_ptr<juce::AudioPluginInstance> prepared (const PluginSource& source, double rate, int block, juce::String& error)
{
    auto instance = source.create (rate, block, error);
    if (instance != nullptr)
        instance->prepareToPlay (rate, block);
    return instance;
}

//------------------------------------------------------------------------------
CheckResult instantiate (const PluginSource& source)
{
    constexpr int cycles = 25;
    for (int i = 0; i < cycles; ++i)
    {
        juce::String error;
        auto instance = prepared (source, 48000.0, 512, error);
        if (instance == nullptr)
            return fail ("instance " + juce::String (i) + ": " + error);
        if (instance->getName() != "Kelvane")
            return fail ("the plug-in calls itself \"" + instance->getName() + "\"");
        Driver driver (*instance, 48000.0, 512, i);
        for (int b = 0; b < 4; ++b)
            driver.process (512);
        if (! driver.findings.clean())
            return fail ("instance " + juce::String (i) + ": " + driver.findings.describe());
    }
    return pass (juce::String (cycles) + " instances created, prepared, run and destroyed");
}

CheckResult parameters (const PluginSource& source)
{
    juce::String error;
    auto instance = source.create (48000.0, 512, error);
    if (instance == nullptr)
        return fail (error);

    const auto names = parameterNames();
    juce::StringArray missing, extra;
    for (const auto& name : names)
        if (findParameter (*instance, name) == nullptr)
            missing.add (name);
    for (auto* p : instance->getParameters())
        if (! names.contains (p->getName (64)))
            extra.add (p->getName (64));

    const auto detail = juce::String (names.size() - missing.size()) + " of " + juce::String (names.size()) + " found"
                      + (missing.isEmpty() ? "" : "; missing: " + missing.joinIntoString (", "))
                      + (extra.isEmpty() ? "" : "; added by the format: " + extra.joinIntoString (", "));
    return { missing.isEmpty(), detail };
}

CheckResult buses (const PluginSource& source)
{
    using Set = juce::AudioChannelSet;
    // The side chain's bus, where the format has one, disabled or enabled: a VST3 host
    // may enable it, so the VST3 must take it mono or stereo.
    const bool sideChainMustWork = ! source.isLv2();
    struct Offer { const char* name; Set in, sideChain, out; bool mustAccept, mustRefuse; };
    const Offer offers[] = { { "2/2", Set::stereo(), Set::disabled(), Set::stereo(), true, false },
                             { "1/1", Set::mono(), Set::disabled(), Set::mono(), false, false },
                             { "2/1", Set::stereo(), Set::disabled(), Set::mono(), false, true },
                             { "1/2", Set::mono(), Set::disabled(), Set::stereo(), false, true },
                             { "2+2/2", Set::stereo(), Set::stereo(), Set::stereo(), sideChainMustWork, false },
                             { "2+1/2", Set::stereo(), Set::mono(), Set::stereo(), sideChainMustWork, false },
                             { "1+1/1", Set::mono(), Set::mono(), Set::mono(), false, false },
                             { "2+3/2", Set::stereo(), Set::createLCR(), Set::stereo(), false, true } };
    juce::StringArray accepted, refused, problems;
    for (const auto& offer : offers)
    {
        juce::String error;
        auto instance = source.create (48000.0, 256, error);
        if (instance == nullptr)
            return fail (error);

        // The main buses as offered, the side chain's too where there is one, and any
        // other bus as the plug-in has it.
        auto layout = instance->getBusesLayout();
        layout.inputBuses.getReference (0) = offer.in;
        layout.outputBuses.getReference (0) = offer.out;
        const bool hasSideChainBus = layout.inputBuses.size() > 1;
        if (hasSideChainBus)
            layout.inputBuses.getReference (1) = offer.sideChain;
        if ((! hasSideChainBus && ! offer.sideChain.isDisabled()) || ! instance->setBusesLayout (layout))
        {
            refused.add (offer.name);
            if (offer.mustAccept)
                problems.add (juce::String (offer.name) + " refused");
            continue;
        }
        accepted.add (offer.name);
        if (offer.mustRefuse)
            problems.add (juce::String (offer.name) + " accepted");

        instance->prepareToPlay (48000.0, 256);
        Driver driver (*instance, 48000.0, 256);
        for (int b = 0; b < 100; ++b)
            driver.process (256);
        if (! driver.findings.clean() || driver.findings.peak == 0.0)
            problems.add (juce::String (offer.name) + " output: " + driver.findings.describe());
    }
    return { problems.isEmpty(), "accepted " + accepted.joinIntoString (", ") + "; refused " + refused.joinIntoString (", ")
                                     + (problems.isEmpty() ? "" : "; " + problems.joinIntoString ("; ")) };
}

CheckResult rates (const PluginSource& source)
{
    juce::String error;
    auto instance = source.create (44100.0, 512, error);
    if (instance == nullptr)
        return fail (error);

    // A VST3 host must not exceed the prepared maximum, and this framework's VST3 wrapper
    // copies every block into buffers of that size before the plug-in sees it.
    const bool longerBlocks = source.isLv2();
    int configurations = 0;
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (const int maxBlock : { 1, 2, 17, 64, 256, 512, 1024, 4096 })
        {
            // The same instance is prepared again and again, as hosts do on a device change.
            instance->releaseResources();
            instance->prepareToPlay (rate, maxBlock);
            const int longer = maxBlock * 2 + 3;
            Driver driver (*instance, rate, longer, configurations);
            driver.processVarying (std::max<std::int64_t> ((std::int64_t) (rate * 0.05), 4 * maxBlock), maxBlock);
            if (longerBlocks)
                driver.process (longer);
            driver.processVarying (maxBlock * 2, maxBlock);
            ++configurations;
            if (! driver.findings.clean() || driver.findings.peak == 0.0)
                return fail (juce::String (rate) + " Hz, maximum block " + juce::String (maxBlock) + ": " + driver.findings.describe());
        }
    }
    return pass (juce::String (configurations) + " rate/block configurations with varying blocks"
                 + (longerBlocks ? " and one beyond the maximum" : " (none beyond the maximum: VST3 forbids them)"));
}

CheckResult sweep (const PluginSource& source)
{
    juce::String error;
    auto instance = prepared (source, 48000.0, 256, error);
    if (instance == nullptr)
        return fail (error);

    Driver driver (*instance, 48000.0, 256);
    for (auto* p : instance->getParameters())
    {
        const float start = p->getValue();
        for (int step = 0; step <= 20; ++step)
        {
            p->setValue ((float) step / 20.0f);
            driver.process (256);
        }
        p->setValue (start);
        if (! driver.findings.clean())
            return fail ("sweeping " + p->getName (64) + ": " + driver.findings.describe());
    }
    return judge (driver.findings, juce::String (instance->getParameters().size()) + " parameters swept in 21 steps");
}

CheckResult automation (const PluginSource& source)
{
    juce::String error;
    auto instance = prepared (source, 48000.0, 512, error);
    if (instance == nullptr)
        return fail (error);

    Driver driver (*instance, 48000.0, 512, 7);
    const auto params = automatedParameters (*instance);
    for (int block = 0; block < 3000; ++block)
    {
        for (int k = driver.random.nextInt (4); k >= 0; --k)
            params[driver.random.nextInt (params.size())]->setValue (driver.random.nextFloat());
        driver.process (1 + driver.random.nextInt (512));
    }
    return judge (driver.findings, "3000 blocks of random automation");
}

CheckResult offline (const PluginSource& source)
{
    juce::String error;
    auto instance = prepared (source, 48000.0, 512, error);
    if (instance == nullptr)
        return fail (error);

    Driver driver (*instance, 48000.0, 512);
    // A latency change travels through the message thread, which a busy machine may
    // reach late: after a switch of mode the reading waits a while for the latency to
    // move from what it was.
    constexpr int latencyWaits = 60, latencyWaitMs = 50;
    auto runAndReadLatency = [&] (bool nonRealtime, bool switched) {
        const int before = instance->getLatencySamples();
        instance->setNonRealtime (nonRealtime);
        for (int b = 0; b < 20; ++b)
            driver.process (512);
        pumpMessages (latencyWaitMs);
        for (int wait = 0; switched && wait < latencyWaits && instance->getLatencySamples() == before; ++wait)
            pumpMessages (latencyWaitMs);
        return instance->getLatencySamples();
    };
    const int live = runAndReadLatency (false, false);
    const int render = runAndReadLatency (true, true);
    const int liveAgain = runAndReadLatency (false, true);

    // The defaults oversample 4x live and 16x offline, so the latency tells which one runs.
    const auto detail = "latency live " + juce::String (live) + ", offline " + juce::String (render) + ", live again "
                      + juce::String (liveAgain) + "; " + driver.findings.describe();
    return { driver.findings.clean() && live > 0 && render > live && liveAgain == live, detail };
}

/** Normalised values of every parameter. */
std::vector<float> valuesOf (juce::AudioPluginInstance& instance)
{
    std::vector<float> values;
    for (auto* p : instance.getParameters())
        values.push_back (p->getValue());
    return values;
}

float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return 1.0f;
    float d = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        d = std::max (d, std::abs (a[i] - b[i]));
    return d;
}

/** One round trip of a random state into a second, prepared instance, with the host's
    bypass switch (where the format has one) set as given: a bypassed pair would sound
    alike even if the restore did not. */
CheckResult stateRoundTrip (const PluginSource& source, bool bypassed)
{
    juce::String error;
    auto original = prepared (source, 48000.0, 512, error);
    auto copy = prepared (source, 48000.0, 512, error);
    if (original == nullptr || copy == nullptr)
        return fail (error);

    juce::Random random (3);
    randomiseParameters (*original, random);
    if (auto* bypass = original->getBypassParameter())
        bypass->setValue (bypassed ? 1.0f : 0.0f);
    Driver first (*original, 48000.0, 512);
    first.process (512); // lets the formats that report values from the audio thread catch up

    juce::MemoryBlock blob;
    original->getStateInformation (blob);
    copy->setStateInformation (blob.getData(), (int) blob.getSize());

    // Both restart from the same state and the same input: the sound must be identical.
    original->releaseResources();
    original->prepareToPlay (48000.0, 512);
    Driver a (*original, 48000.0, 512, 5), b (*copy, 48000.0, 512, 5);
    float worst = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        a.process (512);
        b.process (512);
        for (int c = 0; c < a.lastBlock().getNumChannels(); ++c)
            for (int i = 0; i < 512; ++i)
                worst = std::max (worst, std::abs (a.lastBlock().getSample (c, i) - b.lastBlock().getSample (c, i)));
    }
    pumpMessages (50);

    // Compared as the host shows them: a switch set to 0.3 shows "Off" like a restored 0.
    juce::StringArray differing;
    const auto& params = original->getParameters();
    for (int i = 0; i < params.size(); ++i)
    {
        const auto was = params[i]->getCurrentValueAsText(), now = copy->getParameters()[i]->getCurrentValueAsText();
        if (was != now)
            differing.add (params[i]->getName (64) + " " + was + " vs " + now);
    }
    const auto detail = juce::String (bypassed ? "bypassed: " : "playing: ") + juce::String (blob.getSize()) + "-byte state restored into a second instance; "
                      + (differing.isEmpty() ? juce::String ("every value equal") : "differing: " + differing.joinIntoString (", "))
                      + "; largest output difference " + juce::String (worst, 9);
    return { differing.isEmpty() && worst == 0.0f && a.findings.clean(), detail };
}

CheckResult state (const PluginSource& source)
{
    const auto playing = stateRoundTrip (source, false), bypassed = stateRoundTrip (source, true);
    return { playing.passed && bypassed.passed, playing.detail + "; " + bypassed.detail };
}

CheckResult corruptState (const PluginSource& source)
{
    juce::String error;
    auto donor = source.create (48000.0, 512, error);
    auto target = prepared (source, 48000.0, 512, error);
    if (donor == nullptr || target == nullptr)
        return fail (error);

    juce::Random random (11);
    randomiseParameters (*donor, random);
    juce::MemoryBlock good;
    donor->getStateInformation (good);

    Driver driver (*target, 48000.0, 512);
    driver.process (512);
    pumpMessages (20);
    const auto before = valuesOf (*target);

    int offered = 0;
    auto offer = [&] (const OwnState::Edit& edit) {
        const auto damaged = OwnState::withEditedBlob (good, edit);
        if (damaged.isEmpty())
            return false;
        target->setStateInformation (damaged.getData(), (int) damaged.getSize());
        driver.process (512);
        ++offered;
        return true;
    };
    auto setLength = [] (juce::uint32 length) {
        return [length] (juce::MemoryBlock& blob) { blob.copyFrom (&length, 4, 4); };
    };

    // Cut short, with an impossible length or with noise behind a valid header, the
    // blob must be refused as a whole.
    std::vector<OwnState::Edit> refusals { setLength (0), setLength (0x80000000u) };
    for (const size_t keep : { 0u, 1u, 4u, 8u, 9u, 40u, 200u })
        refusals.push_back ([keep] (juce::MemoryBlock& blob) { blob.setSize (std::min (keep, blob.getSize())); });
    refusals.push_back ([] (juce::MemoryBlock& blob) { blob.setSize (blob.getSize() / 2); });
    refusals.push_back ([&random] (juce::MemoryBlock& blob) {
        for (size_t i = 8; i < blob.getSize(); ++i)
            blob[i] = (char) random.nextInt (256);
    });
    for (const auto& edit : refusals)
        if (! offer (edit))
            return fail ("the plug-in's blob was not found in the " + juce::String (good.getSize()) + "-byte host state");
    pumpMessages (20);
    const float drift = largestDifference (before, valuesOf (*target));
    const int refusedCount = offered;

    // Flipped bits may or may not still parse; either way the instance must carry on.
    constexpr int flips = 300;
    for (int i = 0; i < flips; ++i)
        offer ([&random] (juce::MemoryBlock& blob) {
            for (int k = 1 + random.nextInt (4); k > 0; --k)
                blob[(size_t) random.nextInt ((int) blob.getSize())] ^= (char) (1 << random.nextInt (8));
        });
    bool inRange = true;
    for (const float v : valuesOf (*target))
        inRange = inRange && v >= 0.0f && v <= 1.0f;

    const auto detail = juce::String (refusedCount) + " cut, mis-sized or noisy blobs left the values "
                      + (drift == 0.0f ? juce::String ("unchanged") : "changed by " + juce::String (drift)) + "; " + juce::String (flips)
                      + " bit-damaged blobs, values " + (inRange ? "in range" : "OUT OF RANGE") + "; " + driver.findings.describe();
    return { drift == 0.0f && inRange && driver.findings.clean(), detail };
}

CheckResult threads (const PluginSource& source)
{
    juce::String error;
    auto instance = prepared (source, 48000.0, 256, error);
    if (instance == nullptr)
        return fail (error);

    Driver driver (*instance, 48000.0, 256);
    std::atomic<bool> audioDone { false };
    std::atomic<int> writes { 0 };
    std::thread writer ([&] {
        juce::Random random (17);
        const auto params = automatedParameters (*instance);
        while (! audioDone.load())
        {
            params[random.nextInt (params.size())]->setValue (random.nextFloat());
            ++writes;
            std::this_thread::yield();
        }
    });
    runOnAudioThread ([&] {
        for (int block = 0; block < 4000; ++block)
            driver.process (256);
        audioDone = true;
    });
    writer.join();
    return judge (driver.findings, juce::String (writes.load()) + " parameter writes from a second thread during 4000 blocks");
}

CheckResult allocations (const PluginSource& source)
{
    juce::String error;
    auto instance = prepared (source, 48000.0, 512, error);
    if (instance == nullptr)
        return fail (error);

    auto* live = findParameter (*instance, "Oversampling (Live)");
    auto* render = findParameter (*instance, "Oversampling (Render)");
    auto* threshold = findParameter (*instance, "Threshold");
    if (live == nullptr || render == nullptr || threshold == nullptr)
        return fail ("oversampling or threshold parameter not found");

    // Fixed blocks: this framework's LV2 wrapper reallocates its own buffer whenever a
    // block is longer than the one before, which would hide what the plug-in does.
    Driver driver (*instance, 48000.0, 512);
    std::int64_t steadyBlocks = 0;
    juce::StringArray perSetting;
    auto measure = [&] (juce::AudioProcessorParameter& choice, const juce::String& text, int count, bool nonRealtime) {
        instance->setNonRealtime (nonRealtime);
        choice.setValue (choice.getValueForText (text));
        const auto automatedBlocks = [&] (int blocks) {
            for (int b = 0; b < blocks; ++b)
            {
                threshold->setValue (driver.random.nextFloat()); // automation while counting
                driver.process (512);
            }
        };
        std::int64_t counted = 0;
        // One thread for the whole round, as a host's audio thread lives on: the first call of
        // a thread into a plug-in's code may set up that code's thread-local storage, once.
        runOnAudioThread ([&] {
            // The first blocks after a change switch the oversampler and report latency; the
            // message thread, pumped meanwhile, takes what that posted.
            automatedBlocks (4);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
            const auto before = driver.findings.allocations;
            automatedBlocks (count);
            counted = driver.findings.allocations - before;
        });
        steadyBlocks += count;
        if (counted != 0)
            perSetting.add (choice.getName (64) + " " + text + ": " + juce::String (counted));
        return counted;
    };

    std::int64_t total = 0;
    for (const auto* text : { "Off", "2x", "4x", "8x", "16x" })
        total += measure (*live, text, 200, false);
    for (const auto* text : { "Off", "2x", "4x", "8x", "16x", "32x", "64x", "128x" })
        total += measure (*render, text, 20, true);

    auto detail = juce::String (total) + " allocations in " + juce::String (steadyBlocks) + " steady blocks at every oversampling setting"
                + (perSetting.isEmpty() ? "" : " (" + perSetting.joinIntoString (", ") + ")");
    return { total == 0 && driver.findings.clean(), detail };
}

/** Xlib's default error handler ends the process. A bare X server without a window
    manager lacks atoms the framework asks for, and the plug-in's own copy of the
    framework restores whatever handler it found when it loaded, so a harmless handler
    is set again before each window. */
void keepXErrorsHarmless()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    static void* x11 = dlopen ("libX11.so.6", RTLD_LAZY);
    if (auto* set = x11 != nullptr ? (SetHandler) dlsym (x11, "XSetErrorHandler") : nullptr)
        set ([] (void*, void*) { return 0; });
}

/** Processes whose parent is this one. */
int childProcesses()
{
    const auto self = juce::String (getpid());
    int children = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "[0-9]*", juce::File::findDirectories))
    {
        // The parent id is the second field after the command name in parentheses.
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", "");
        if (fields.size() > 2 && fields[2] == self)
            ++children;
    }
    return children;
}

CheckResult editor (const PluginSource& source)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return fail ("no display: run under xvfb-run");


    juce::String error;
    auto instance = prepared (source, 48000.0, 512, error);
    if (instance == nullptr)
        return fail (error);

    const int childrenBefore = childProcesses();
    Driver driver (*instance, 48000.0, 512);
    std::atomic<bool> stop { false };
    std::thread audio ([&] {
        while (! stop.load())
        {
            driver.process (512);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    });

    constexpr int cycles = 8;
    juce::String problem;
    for (int i = 0; i < cycles && problem.isEmpty(); ++i)
    {
        keepXErrorsHarmless();
        std::unique_ptr<juce::AudioProcessorEditor> view (instance->createEditorIfNeeded());
        if (view == nullptr)
        {
            problem = "no editor on cycle " + juce::String (i);
            break;
        }
        view->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        view->setVisible (true);
        pumpMessages (i == 0 ? 1500 : 400);
        if (view->getWidth() != 1024 || view->getHeight() != 512)
            problem = "editor is " + juce::String (view->getWidth()) + "x" + juce::String (view->getHeight());
        view.reset();
        pumpMessages (100);
    }

    stop = true;
    audio.join();
    const auto clean = driver.findings.clean();
    const auto findings = driver.findings.describe();

    // The web view helper stays warm for the next editor while the instance lives, and
    // must go with the instance.
    instance.reset();
    int leftOver = childProcesses() - childrenBefore;
    constexpr int exitWaits = 100; // of 100 ms: WebKit's processes leave late on a busy machine
    for (int wait = 0; wait < exitWaits && leftOver > 0; ++wait)
    {
        pumpMessages (100);
        leftOver = childProcesses() - childrenBefore;
    }

    if (problem.isEmpty() && leftOver > 0)
        problem = juce::String (leftOver) + " child processes left after the instance was deleted";
    return { problem.isEmpty() && clean,
             juce::String (cycles) + " open/close cycles at 1024x512 while audio runs"
                 + (problem.isEmpty() ? "" : ": " + problem) + "; " + findings };
}
} // namespace

void pumpMessages (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

void runOnAudioThread (const std::function<void()>& work)
{
    std::atomic<bool> done { false };
    std::thread audio ([&] {
        work();
        done = true;
    });
    while (! done.load())
        pumpMessages (5);
    audio.join();
}

void randomiseParameters (juce::AudioPluginInstance& instance, juce::Random& random)
{
    for (auto* p : instance.getParameters())
        p->setValue (random.nextFloat());
}

const std::vector<Check>& allChecks()
{
    static const std::vector<Check> checks {
        { "instantiate", instantiate }, { "parameters", parameters }, { "buses", buses },
        { "rates", rates },             { "sweep", sweep },           { "automation", automation },
        { "offline", offline },         { "state", state },           { "corrupt-state", corruptState },
        { "threads", threads },         { "allocations", allocations }, { "editor", editor },
    };
    return checks;
}
