// The LV2 state string as an LV2 host stores it in a session: text that the bundle
// decodes from base64 before the processor's state restore reads it.
#include "FuzzedProcessor.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& fuzzed = FuzzedProcessor::get();

    // an LV2 host hands the string over with its terminating zero, as atoms of strings are
    const std::string terminated (reinterpret_cast<const char*> (data), size);
    const juce::String text (terminated.c_str(), terminated.size() + 1);
    juce::MemoryBlock block;
    block.fromBase64Encoding (text);
    fuzzed.processor().setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    fuzzed.requireAllHold();
    return 0;
}
