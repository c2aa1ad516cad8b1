/*
 * Reads the arguments from the system's UTF-16 command line, leaving argv and the error text
 * untouched.
 */
#include "../CommandLine.h"

#include <juce_events/juce_events.h>

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

namespace dazeduv::standalone
{
    juce::StringArray commandLineArguments (int, char*[], juce::String&)
    {
        juce::StringArray arguments;
        int count = 0;

        // A null result means the split failed; the list then stays empty, as if no options were
        // given.
        if (auto** wide = CommandLineToArgvW (GetCommandLineW(), &count))
        {
            for (int i = 1; i < count; ++i)
                arguments.add (juce::String (wide[i]));

            // One call frees the array and its strings, already copied above.
            LocalFree (wide);
        }

        return arguments;
    }

    int runApplication (int, char*[])
    {
        // the framework reads the command line from the system itself on Windows
        return juce::JUCEApplicationBase::main();
    }
}
