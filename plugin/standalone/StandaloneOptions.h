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
        juce::String audioSystem; // the framework's device type ("JACK", "ALSA"), empty: as saved
        juce::String error;       // a malformed command line, said in one line
    };

    StandaloneOptions parseStandaloneOptions (const juce::StringArray& arguments);

    /** The command line as --help prints it and the manual page shows it. */
    CommandLineManual standaloneManual();
}
