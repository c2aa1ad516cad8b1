/*
 * Checks and decodes the arguments, then hands the original ones to the framework's main.
 */
#include "../CommandLine.h"

#include <zavida_core/state/WellFormedUtf8.h>

#include <juce_events/juce_events.h>

#include <cstring>

namespace dazeduv::standalone
{
    juce::StringArray commandLineArguments (int argc, char* argv[], juce::String& error)
    {
        juce::StringArray arguments;

        for (int i = 1; i < argc; ++i)
        {
            if (! zavida::isWellFormedUtf8 (argv[i], std::strlen (argv[i])))
            {
                // Counts from 1 after the program's name, so a bad second argument is reported as
                // "argument 2". Arguments already decoded are dropped.
                error = "argument " + juce::String (i) + " is not UTF-8 text";
                return {};
            }

            arguments.add (juce::String::fromUTF8 (argv[i]));
        }

        return arguments;
    }

    int runApplication (int argc, char* argv[])
    {
        return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
    }
}
