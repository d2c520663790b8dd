/*
 * Locates the built plug-in on disk through the framework's VST3 or LV2 hosting and makes
 * instances of it. The constructor either stores the first type found in description or leaves a
 * reason in error. When the bundle is missing or the format name is unknown, format stays null, so
 * create must report error instead of touching format.
 */
#include "PluginSource.h"
#include "Lv2Hosting.h"

PluginSource::PluginSource (const juce::String& name, const juce::File& bundle)
    : formatName (name), lv2 (name == "LV2")
{
    if (! bundle.exists())
    {
        error = "no plug-in at " + bundle.getFullPathName();
        return;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    if (lv2)
    {
        format = makeLv2FormatWithoutUserFolder();
        // LV2 plug-ins are found by URI; loading the bundle's folder makes ours known.
        const auto uris = format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
        // Only URIs ending in "/kelvane", case ignored, become descriptions; other plug-ins in the
        // same folder are skipped.
        for (const auto& uri : uris)
            if (uri.endsWithIgnoreCase ("/kelvane"))
                format->findAllTypesForFile (found, uri);
    }
    else if (name == "VST3")
    {
        format = std::make_unique<juce::VST3PluginFormat>();
        format->findAllTypesForFile (found, bundle.getFullPathName());
    }
    else
    {
        error = "unknown format " + name + " (use VST3 or LV2)";
        return;
    }

    // Only the first type found is kept; later ones are ignored.
    if (found.isEmpty())
        error = "the " + name + " format found no plug-in in " + bundle.getFullPathName();
    else
        description = *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> PluginSource::create (double sampleRate, int blockSize, juce::String& failure) const
{
    if (error.isNotEmpty())
    {
        failure = error;
        return nullptr;
    }
    return format->createInstanceFromDescription (description, sampleRate, blockSize, failure);
}

// Returns the first parameter whose name, fetched at up to 64 characters, equals name exactly.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (64) == name)
            return p;
    return nullptr;
}
