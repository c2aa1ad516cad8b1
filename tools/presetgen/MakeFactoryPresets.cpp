// Writes the factory presets that are compiled into the plug-in beside the default
// preset, one .zere file per row of the table tools/presetgen/factory-presets.txt.
// Run it whenever the table changes, and commit the folder it writes:
//
//   dazeduv-make-factory-presets tools/presetgen/factory-presets.txt plugin/resources/presets
//
// Any other .zere file in the folder is removed, so a renamed or dropped row leaves
// nothing behind. A row that does not read exactly as the table's rules say stops the
// run with the row and column named, and writes nothing.
#include "FactoryPresetTable.h"

#include <iostream>

using namespace dazeduv::presetgen;

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: dazeduv-make-factory-presets TABLE OUTPUT_FOLDER\n";
        return 2;
    }

    const auto here = juce::File::getCurrentWorkingDirectory();
    const auto table = here.getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto folder = here.getChildFile (juce::String::fromUTF8 (argv[2]));

    const Declarations declarations;
    std::vector<Row> rows;

    try
    {
        rows = readTable (table, declarations);
    }
    catch (const TableError& e)
    {
        std::cerr << table.getFileName() << ": " << e.what() << "\n";
        return 1;
    }

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    juce::StringArray written;

    for (const auto& row : rows)
    {
        const auto file = folder.getChildFile (row.name + presetExtension);
        const auto bytes = presetBytes (row);

        if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        written.add (file.getFileName());
    }

    for (const auto& stale : folder.findChildFiles (juce::File::findFiles, false, "*" + presetExtension))
        if (! written.contains (stale.getFileName()))
            stale.deleteFile();

    std::cout << folder.getFullPathName() << ": " << rows.size() << " presets\n";
    return 0;
}
