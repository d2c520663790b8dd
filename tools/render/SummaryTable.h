#pragma once

#include "FileRender.h"

namespace render
{

/** The table a batch ends with: one row per input, in the order given, with its levels
    or why it failed, and a closing count. */
class SummaryTable
{
public:
    void addRendered (const FileRender::Result& result);
    void addFailed (const juce::File& input, const juce::String& reason);

    juce::String text (const juce::File& folder) const;

private:
    juce::StringArray columns[7];
    int rendered = 0, failed = 0;
};

} // namespace render
