// Writes the manual pages of dazeduv and dazeduv-host from the command lines their --help
// prints, so that the pages cannot say other than the programs do.
//   dazeduv-make-manual-pages OUTPUT_FOLDER VERSION DATE

#include "HostOptions.h"

#include <standalone/StandaloneOptions.h>

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 4)
    {
        std::cerr << "usage: dazeduv-make-manual-pages OUTPUT_FOLDER VERSION DATE\n";
        return 2;
    }

    const juce::File folder (juce::String::fromUTF8 (argv[1]));
    const auto version = juce::String::fromUTF8 (argv[2]);
    const auto date = juce::String::fromUTF8 (argv[3]);

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (const auto& manual : { dazeduv::standalone::standaloneManual(), dazeduv::host::hostManual() })
    {
        const auto page = folder.getChildFile (manual.program + ".1");

        if (! page.replaceWithText (manual.manualPage (version, date), false, false, "\n"))
        {
            std::cerr << "cannot write " << page.getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}
