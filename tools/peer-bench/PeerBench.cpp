// Times LV2 compressors on two synthesised programmes (drums and bass; a dense mix in deep
// reduction) with matched settings, interleaved over several rounds, and prints the
// medians and the throughput ratios for each.
//   kelvane_peer_bench [rounds]        run the comparison
//   kelvane_peer_bench --list URI      print a plug-in's parameters
#include "DenseMix.h"
#include "DrumsAndBass.h"
#include "Lv2Hosting.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512, seconds = 10;

/** A parameter to set, found by its exact name, and the value as the plug-in's text. */
struct Setting
{
    const char* name;
    const char* text;
};

struct Peer
{
    juce::String label, uri;
    std::vector<Setting> settings;
    bool offline = false; // the host's offline-render flag
};

std::vector<Peer> peers()
{
    // Threshold -20 dB, 4:1, attack 10 ms, release 100 ms where the plug-in has them.
    const std::vector<Setting> ours { { "Threshold", "-20" }, { "Ratio", "4" }, { "Attack", "10" },
                                      { "Release", "100" }, { "Oversampling Global", "0" } };
    std::vector<Peer> list;
    const char* const indexNames[] = { "Off", "2x", "4x", "8x", "16x" };
    for (int i = 0; i <= 4; ++i)
    {
        auto settings = ours;
        settings.push_back ({ "Oversampling (Live)", indexNames[i] });
        list.push_back ({ juce::String ("Kelvane ") + indexNames[i], "https://solvarin.com/plugins/kelvane", settings });
    }
    auto render = ours;
    render.push_back ({ "Oversampling (Render)", "128x" });
    list.push_back ({ "Kelvane 128x render", "https://solvarin.com/plugins/kelvane", render, true });
    list.push_back ({ "x42 darc stereo", "http://gareus.org/oss/lv2/darc#stereo",
                      // Its ratio is the attenuation in dB per dB above the threshold (0.75 is 4:1),
                      // its times are in seconds.
                      { { "Threshold", "-20" }, { "Ratio", "0.75" }, { "Attack Time", "0.01" }, { "Release Time", "0.1" } } });
    // LSP's and Calf's thresholds are linear gains: 0.1 is -20 dB.
    list.push_back ({ "LSP Compressor Stereo", "http://lsp-plug.in/plugins/lv2/compressor_stereo",
                      { { "Attack threshold", "0.1" }, { "Ratio", "4" }, { "Attack time", "10" }, { "Release time", "100" } } });
    list.push_back ({ "Calf Compressor", "http://calf.sourceforge.net/plugins/Compressor",
                      { { "Threshold", "0.1" }, { "Ratio", "4" }, { "Attack", "10" }, { "Release", "100" } } });
    list.push_back ({ "ZamCompX2", "urn:zamaudio:ZamCompX2",
                      { { "Threshold", "-20" }, { "Ratio", "4" }, { "Attack", "10" }, { "Release", "100" } } });
    return list;
}

/** Makes the host see the bundles under LV2_PATH too: the framework's host reads only its
    default folders by itself. */
void searchLv2Path (juce::LV2PluginFormat& format)
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("LV2_PATH", {});
    juce::FileSearchPath folders;
    for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
        folders.add (juce::File (folder));
    format.searchPathsForPlugins (folders, false, false);
}

std::unique_ptr<juce::AudioPluginInstance> load (juce::LV2PluginFormat& format, const juce::String& uri)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, uri);
    if (found.isEmpty())
    {
        std::cerr << "not installed: " << uri << "\n";
        return {};
    }
    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        std::cerr << "cannot load " << uri << ": " << error << "\n";
    return instance;
}

bool prepare (juce::AudioPluginInstance& plugin, const Peer& peer)
{
    // Set after preparing, as a host's automation would: the framework's LV2 hosting makes
    // a new instance when it prepares one, and values set before that are not passed on.
    plugin.setNonRealtime (peer.offline);
    plugin.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
    std::cout << peer.label << ":";
    for (const auto& setting : peer.settings)
    {
        auto params = plugin.getParameters();
        auto it = std::find_if (params.begin(), params.end(), [&] (auto* p) { return p->getName (100) == setting.name; });
        if (it == params.end())
        {
            std::cerr << peer.label << ": no parameter \"" << setting.name << "\"\n";
            return false;
        }
        (*it)->setValue ((*it)->getValueForText (setting.text));
        std::cout << " " << setting.name << " = " << (*it)->getCurrentValueAsText() << ";";
    }
    std::cout << "\n";
    return true;
}

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
}

/** CPU seconds for one pass over the programme. The clock is read once per pass: reading
    it costs a system call, which per block would weigh most on the fastest plug-ins.
    The copy of each block into the buffer is in the time, alike for every plug-in. */
double timePass (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& programme)
{
    juce::AudioBuffer<float> block (std::max (2, plugin.getTotalNumInputChannels()), blockSize);
    juce::MidiBuffer midi;
    const double start = threadCpuSeconds();
    for (int offset = 0; offset + blockSize <= programme.getNumSamples(); offset += blockSize)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, programme, c, offset, blockSize);
        plugin.processBlock (block, midi);
    }
    return threadCpuSeconds() - start;
}

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    return v[v.size() / 2];
}

int list (const juce::String& uri)
{
    auto format = makeLv2FormatWithoutUserFolder();
    searchLv2Path (*format);
    auto plugin = load (*format, uri);
    if (plugin == nullptr)
        return 1;
    for (auto* p : plugin->getParameters())
        std::cout << "\"" << p->getName (100) << "\" = " << p->getCurrentValueAsText() << "\n";
    return 0;
}
struct Loaded
{
    Peer peer;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::vector<double> times;
};

/** One programme's medians as real-time factors and the ratios to x42 darc and LSP. */
void printTable (const std::vector<Loaded>& loaded, const char* programme, int rounds)
{
    auto throughput = [&] (const juce::String& label) {
        for (auto& l : loaded)
            if (l.peer.label == label)
                return seconds / median (l.times);
        return 0.0;
    };
    const double darc = throughput ("x42 darc stereo"), lsp = throughput ("LSP Compressor Stereo");
    std::cout << "\n" << programme << ": 48 kHz stereo, blocks of " << blockSize << ", " << seconds << " s, " << rounds
              << " rounds; median CPU time as real-time factor, and throughput relative to x42 darc stereo and LSP Compressor Stereo\n";
    for (auto& l : loaded)
    {
        const double x = throughput (l.peer.label);
        std::cout << l.peer.label.paddedRight (' ', 24) << juce::String (x, 1).paddedLeft (' ', 9) << "x"
                  << juce::String (darc > 0.0 ? x / darc : 0.0, 2).paddedLeft (' ', 9)
                  << juce::String (lsp > 0.0 ? x / lsp : 0.0, 2).paddedLeft (' ', 9)
                  // The latency tells which oversampling a plug-in really ran.
                  << "   latency " << l.plugin->getLatencySamples() << "\n";
    }
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;
    if (argc == 3 && juce::String (argv[1]) == "--list")
        return list (argv[2]);
    const int rounds = argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : 5;

    auto format = makeLv2FormatWithoutUserFolder();
    searchLv2Path (*format);
    std::vector<Loaded> loaded;
    for (auto& peer : peers())
        if (auto plugin = load (*format, peer.uri); plugin != nullptr && prepare (*plugin, peer))
            loaded.push_back ({ peer, std::move (plugin), {} });

    const struct { const char* name; juce::AudioBuffer<float> samples; } programmes[] = {
        { "drums and bass", drumsAndBass (sampleRate, seconds) },
        { "dense mix", denseMix (sampleRate, seconds) },
    };
    for (const auto& programme : programmes)
    {
        // Each round visits every plug-in once, so drifts in machine load hit them all alike.
        for (auto& l : loaded)
            l.times.clear();
        for (int round = 0; round < rounds; ++round)
            for (auto& l : loaded)
                l.times.push_back (timePass (*l.plugin, programme.samples));
        printTable (loaded, programme.name, rounds);
    }
    return 0;
}
