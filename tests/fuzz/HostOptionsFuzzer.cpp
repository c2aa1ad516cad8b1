// The host tool's command line: one argument per line of the input.
#include <HostError.h>
#include <HostOptions.h>

#include <zavida_core/state/WellFormedUtf8.h>

#include <juce_gui_basics/juce_gui_basics.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const juce::ScopedJuceInitialiser_GUI framework;
    static const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("dazeduv-fuzz-options");

    // the tool refuses arguments that are not UTF-8 before it reads any
    const auto* bytes = reinterpret_cast<const char*> (data);

    if (! zavida::isWellFormedUtf8 (bytes, size))
        return 0;

    juce::StringArray arguments;
    arguments.addLines (juce::String::fromUTF8 (bytes, static_cast<int> (size)));

    try
    {
        dazeduv::host::parseHostOptions (arguments, folder, folder);
    }
    catch (const dazeduv::host::HostError&)
    {
        // refused with a message: what a malformed command line must get
    }

    return 0;
}
