// kelvane-page-layout FILE: writes the layout message the editor sends the page when it
// announces itself (every parameter's range, default, kind, bind key and choices, from
// the parameter table) into FILE, for the page's own tests. Run by the build.
#include "PageParams.h"

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: kelvane-page-layout FILE\n";
        return 2;
    }
    if (! juce::File (argv[1]).replaceWithText (sv::PageParams::layoutJson()))
    {
        std::cerr << "kelvane-page-layout: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
