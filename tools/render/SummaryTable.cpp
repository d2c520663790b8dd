/*
 * Builds a batch's closing table column by column. Each rendered or failed input adds one cell to
 * all seven columns, so a row is the same index in every column. text() sizes the columns from
 * headings and cells, then adds the count line.
 */
#include "SummaryTable.h"

#include <functional>

namespace render
{
namespace
{
juce::String decibels (double db) { return juce::String (db, 2); }
} // namespace

void SummaryTable::addRendered (const FileRender::Result& r)
{
    const auto& s = r.summary;
    const juce::String cells[] = { r.inputName, "ok", juce::String (r.seconds(), 2) + " s", decibels (s.input.peakDb()),
                                   decibels (s.output.peakDb()), decibels (s.output.rmsDb()),
                                   decibels (s.largestReductionDb) };
    for (int i = 0; i < 7; ++i)
        columns[i].add (cells[i]);
    ++rendered;
}

void SummaryTable::addFailed (const juce::File& input, const juce::String& reason)
{
    columns[0].add (input.getFileName());
    columns[1].add ("FAILED");
    // The reason goes in the length column, and the four level columns get empty cells so every
    // column keeps one entry per row.
    columns[2].add (reason);
    for (int i = 3; i < 7; ++i)
        columns[i].add ({});
    ++failed;
}

juce::String SummaryTable::text (const juce::File& folder) const
{
    const juce::String headings[] = { "file", "result", "length", "in peak dBFS", "out peak dBFS", "out RMS dBFS",
                                      "largest GR dB" };
    int widths[7];
    for (int i = 0; i < 7; ++i)
    {
        widths[i] = headings[i].length();
        // Failed rows widen only the file and result columns, so a long reason runs on past the
        // length column instead of widening it.
        for (int row = 0; row < columns[0].size(); ++row)
            if (columns[1][row] == "ok" || i < 2)
                widths[i] = std::max (widths[i], columns[i][row].length());
    }

    const auto line = [&widths] (const std::function<juce::String (int)>& cell, bool numbersOnTheRight) {
        juce::String out;
        for (int i = 0; i < 7; ++i)
        {
            const auto text = cell (i);
            // In ok rows, cells from length onward are padded on the left: width 8 and "-3.20"
            // gets three spaces first.
            out << (numbersOnTheRight && i >= 2 ? juce::String::repeatedString (" ", widths[i] - text.length()) + text
                                                : text.paddedRight (' ', widths[i]))
                << "  ";
        }
        // Drops the gap and padding after the last cell, including a failed row's empty level
        // cells.
        return out.trimEnd() + "\n";
    };

    juce::String out = line ([&] (int i) { return headings[i]; }, false);
    for (int row = 0; row < columns[0].size(); ++row)
        // A failure's reason runs on from the length column to the end of the line.
        out << line ([&] (int i) { return columns[i][row]; }, columns[1][row] == "ok");
    out << rendered << " of " << (rendered + failed) << " files rendered into " << folder.getFullPathName();
    if (failed > 0)
        out << "; " << failed << " failed";
    return out + "\n";
}

} // namespace render
