// kelvane-page-layout LAYOUT SIZES PROGRAMS: writes the layout message the editor sends the
// page when it announces itself (every parameter's range, default, kind, bind key and
// choices, from the parameter table) into LAYOUT, the editor's sizes as a JSON list into
// SIZES and the programs' names ("Default", then the factory presets) into PROGRAMS.
// The page's build writes them into the page, and the page's tests read them.
#include "editor/EditorSizes.h"
#include "params/PageLayout.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace
{
bool write (const char* path, const std::string& text)
{
    std::ofstream file (path, std::ios::binary | std::ios::trunc);
    file << text << '\n';
    file.close();
    if (file)
        return true;
    std::fprintf (stderr, "kelvane-page-layout: cannot write %s\n", path);
    return false;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 4)
    {
        std::fputs ("usage: kelvane-page-layout LAYOUT SIZES PROGRAMS\n", stderr);
        return 2;
    }
    return write (argv[1], sv::pageLayoutJson()) && write (argv[2], sv::jsonList (sv::editorSizeChoices))
                   && write (argv[3], sv::programNamesJson())
               ? 0
               : 1;
}
