// The session state a host hands back: the VST3 component chunk's payload and the LV2
// state string's bytes both end in the processor's state restore.
#include "FuzzedProcessor.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t> (std::numeric_limits<int>::max()))
        return 0;

    auto& fuzzed = FuzzedProcessor::get();
    fuzzed.processor().setStateInformation (data, static_cast<int> (size));
    fuzzed.requireAllHold();
    return 0;
}
