/*
 * Reads the expected-parameter table once, from the file named by KELVANE_EXPECTED_PARAMETERS,
 * skipping blank lines and lines starting with '#'. Each remaining line is split on '|' into
 * thirteen cells, which fill an ExpectedParameter in file order.
 */
#include "ExpectedParameters.h"

const std::vector<ExpectedParameter>& expectedParameters()
{
    // A function-local static, so the file is parsed on the first call only, and every caller
    // shares the same vector.
    static const auto rows = [] {
        std::vector<ExpectedParameter> read;
        juce::StringArray lines;
        lines.addLines (juce::File (KELVANE_EXPECTED_PARAMETERS).loadFileAsString());
        for (const auto& line : lines)
        {
            if (line.isEmpty() || line.startsWith ("#"))
                continue;
            juce::StringArray cells;
            cells.addTokens (line, "|", "");
            // The cell count is checked only by jassert, so a line with the wrong count is not
            // stopped in a release build.
            jassert (cells.size() == 13);
            juce::StringArray choices;
            // Choices are split on ';' with empty entries dropped, so an empty cell yields no
            // choices.
            choices.addTokens (cells[9], ";", "");
            choices.removeEmptyStrings();
            read.push_back ({ cells[0], cells[1], cells[2], cells[3].getFloatValue(), cells[4].getFloatValue(),
                              cells[5].getFloatValue(), cells[6].getFloatValue(), cells[7], cells[8], choices, cells[10],
                              cells[11].getIntValue(), cells[12].getIntValue() });
        }
        return read;
    }();
    return rows;
}
