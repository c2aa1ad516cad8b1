// A .zere preset file, as the preset browser and the host tool read it from disk.
#include "FuzzedProcessor.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& fuzzed = FuzzedProcessor::get();
    auto& presets = fuzzed.processor().getPresetManager();

    size_t used = 0;

    if (zavida::CompleteTreeReader::read (data, size, used).isValid())
        FuzzedProcessor::require (used <= size, "the tree reader stays inside the bytes");

    juce::MemoryInputStream stream (data, size, false);

    if (zavida::PresetManager::getPresetFromStream (&stream).has_value())
        FuzzedProcessor::require (stream.getPosition() <= static_cast<juce::int64> (size), "the preset reader stays inside the bytes");

    juce::MemoryBlock before;
    fuzzed.processor().getStateInformation (before);

    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fuzzed.zere");
    // (an empty file is still a file: replacing its data with nothing would delete it)
    file.deleteFile();
    file.create();
    file.appendData (data, size);

    if (! presets.loadPreset (file))
    {
        // a file that is refused leaves the instance exactly as it was
        juce::MemoryBlock after;
        fuzzed.processor().getStateInformation (after);
        FuzzedProcessor::require (before == after, "a refused preset changes nothing");
    }

    presets.loadPreset (data, size);
    fuzzed.requireAllHold();
    return 0;
}
