// kelvane-page-layout FILE: writes the layout message the editor sends the page when it
// announces itself (every parameter's range, default, kind, bind key and choices, from
// the parameter table) into FILE. The page's build takes it as the page's starting
// layout, and the page's tests as what the host sends.
#include "params/PageLayout.h"

#include <cstdio>
#include <fstream>

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fputs ("usage: kelvane-page-layout FILE\n", stderr);
        return 2;
    }
    std::ofstream file (argv[1], std::ios::binary | std::ios::trunc);
    file << sv::pageLayoutJson() << '\n';
    file.close();
    if (! file)
    {
        std::fprintf (stderr, "kelvane-page-layout: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
