/*
 * Command-line entry point that checks the arguments, turns them into options and runs the one
 * chosen action with std::cout as its output. Failures go through fail to std::cerr, so they stay
 * apart from that output, and end with exit code 1.
 */
#include "Commands.h"
#include "HostError.h"
#include "HostOptions.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <cstring>

#include <zavida_core/state/WellFormedUtf8.h>

namespace
{
    constexpr const char* programName = "dazeduv-host";

    int fail (const std::string& message)
    {
        std::cerr << programName << ": " << message << std::endl;
        return 1;
    }
}

int main (int argc, char* argv[])
{
    using namespace dazeduv::host;

    juce::StringArray arguments;

    // Index 0 is the program's own name, so the number in the error is the argument's place after
    // it, counted from 1.
    for (int i = 1; i < argc; ++i)
    {
        // the framework's text functions read past the end of malformed UTF-8
        if (! zavida::isWellFormedUtf8 (argv[i], std::strlen (argv[i])))
            return fail ("argument " + std::to_string (i) + " is not UTF-8 text");

        arguments.add (juce::String::fromUTF8 (argv[i]));
    }

    // When an action throws, juceRuntime is destroyed by the unwinding before a handler below
    // prints the message.
    try
    {
        const auto options = parseHostOptions (arguments,
                                               juce::File::getCurrentWorkingDirectory(),
                                               juce::File::getSpecialLocation (juce::File::userHomeDirectory));

        if (options.action == HostAction::help)
        {
            std::cout << usageText();
            return 0;
        }

        // This thread becomes the message thread, which VST3 wants for loading and setup.
        const juce::ScopedJuceInitialiser_GUI juceRuntime;

        // Rendering is the fallback, so an action added without a branch here would render.
        if (options.action == HostAction::list)
            listPlugin (options, std::cout);
        else if (options.action == HostAction::listPresets)
            listPresets (options, std::cout);
        else if (options.action == HostAction::screenshot)
            takeScreenshot (options, std::cout);
        else
            renderWithPlugin (options, std::cout);

        return 0;
    }
    catch (const HostError& error)
    {
        return fail (error.what());
    }
    catch (const std::exception& error)
    {
        return fail (std::string ("internal error: ") + error.what());
    }
}
