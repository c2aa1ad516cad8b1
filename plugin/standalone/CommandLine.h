#pragma once

#include <juce_core/juce_core.h>

namespace dazeduv::standalone
{
    /** The arguments after the program's name, as text: on Linux the bytes as given, which
        must be UTF-8 (error names the first that is not); on Windows the command line the
        system keeps in UTF-16, whatever the console's code page. */
    juce::StringArray commandLineArguments (int argc, char* argv[], juce::String& error);

    /** Starts the framework's application (the window) and runs it until it quits. */
    int runApplication (int argc, char* argv[]);
}
