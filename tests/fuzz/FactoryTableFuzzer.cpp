// The factory preset table the preset generator reads: every row it accepts must make a
// preset the plug-in loads.
#include "FuzzedProcessor.h"

#include <FactoryPresetTable.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& fuzzed = FuzzedProcessor::get();
    static const dazeduv::presetgen::Declarations declarations;

    // the generator refuses a table that is not UTF-8 before it reads any line
    const auto* bytes = reinterpret_cast<const char*> (data);

    if (! zavida::isWellFormedUtf8 (bytes, size))
        return 0;

    juce::StringArray lines;
    lines.addLines (juce::String::fromUTF8 (bytes, static_cast<int> (size)));

    try
    {
        for (const auto& row : dazeduv::presetgen::readTable (lines, declarations))
        {
            const auto bytes = dazeduv::presetgen::presetBytes (row);
            FuzzedProcessor::require (fuzzed.processor().getPresetManager().loadPreset (bytes.getData(), bytes.getSize()),
                                      "an accepted row makes a preset that loads");
            fuzzed.requireSaneState();
        }
    }
    catch (const dazeduv::presetgen::TableError&)
    {
        // refused with the line and the column named
    }

    return 0;
}
