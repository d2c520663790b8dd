#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace render
{

/** What one run of the renderer is asked to do. */
struct RenderJob
{
    juce::File input, output;
    juce::StringArray settings; // "id=value", applied in order
    int blockSize = 512;
    int bits = 32;              // 32 is float; 16 and 24 are integer PCM
};

/** Turns the arguments into a RenderJob. Options live in a table, so a new mode is one
    more row. Throws CliError (usage) with a one-line message. */
class RenderCommandLine
{
public:
    RenderCommandLine();

    RenderJob parse (const juce::StringArray& args) const;

    static juce::String usage();
    static juce::String help();

private:
    struct Option
    {
        juce::String name;
        std::function<void (RenderJob&, const juce::String& value)> apply;
    };
    std::vector<Option> options;
};

} // namespace render
