// What a user types into a host's parameter field, and the host tool's --set value:
// the first byte picks the parameter, the rest is the text.
#include "FuzzedProcessor.h"

#include <ParamTextFormats.h>
#include <ParameterValueReader.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    auto& fuzzed = FuzzedProcessor::get();
    const auto& parameters = fuzzed.processor().getParameters();
    auto* parameter = parameters[data[0] % parameters.size()];

    // hosts hand texts over as UTF-16 and the host tool refuses malformed UTF-8, so what
    // reaches the readers is always well formed
    const auto* bytes = reinterpret_cast<const char*> (data + 1);
    const auto length = static_cast<int> (size - 1);

    if (! zavida::isWellFormedUtf8 (bytes, static_cast<size_t> (length)))
        return 0;

    const auto text = juce::String::fromUTF8 (bytes, length);

    const auto value = parameter->getValueForText (text);
    FuzzedProcessor::require (std::isfinite (value) && value >= 0.0f && value <= 1.0f, "a typed text reads as a value in range");

    const auto tail = ParamTextFormats::reverbTailIndex (text);
    FuzzedProcessor::require (tail >= 0, "a tail text reads as a choice");

    const dazeduv::host::ParameterValueReader reader (*parameter);

    if (const auto reading = reader.read (text); reading.normalised.has_value())
        FuzzedProcessor::require (std::isfinite (*reading.normalised) && *reading.normalised >= 0.0f && *reading.normalised <= 1.0f,
                                  "a value the host tool accepts is in range");

    parameter->setValueNotifyingHost (value);
    fuzzed.requireSaneState();
    fuzzed.requireFiniteAudio();
    return 0;
}
