#pragma once

#include "../CommandLineManual.h"

#include <juce_core/juce_core.h>

namespace dazeduv::standalone
{
    /** What the standalone application's command line asked for. */
    struct StandaloneOptions
    {
        enum class Action
        {
            run,
            help,
            version
        };

        Action action = Action::run;
        juce::String audioSystem; // the framework's device type ("JACK", "ALSA", "Windows Audio"...), empty: as saved
        juce::String error;       // a malformed command line, said in one line
    };

    StandaloneOptions parseStandaloneOptions (const juce::StringArray& arguments);

    /** The audio systems' names on the command line, joined. */
    juce::String audioSystemArguments (const juce::String& separator);

    /** The command line as --help prints it and the manual page shows it (each system's
        version is in a folder of its own: what it says of audio and files is the system's). */
    CommandLineManual standaloneManual();
}
