// kelvane-page-layout LAYOUT SIZES: writes the layout message the editor sends the page
// when it announces itself (every parameter's range, default, kind, bind key and choices,
// from the parameter table) into LAYOUT, and the editor's sizes as a JSON list into SIZES.
// The page's build writes both into the page, and the page's tests read them.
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
    if (argc != 3)
    {
        std::fputs ("usage: kelvane-page-layout LAYOUT SIZES\n", stderr);
        return 2;
    }
    return write (argv[1], sv::pageLayoutJson()) && write (argv[2], sv::jsonList (sv::editorSizeChoices)) ? 0 : 1;
}
