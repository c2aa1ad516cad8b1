/*
 * Turns the argument list into an action, a device type and at most one error. The accepted audio
 * system names come from audioSystems(), so the parser, its error text and the manuals follow the
 * same table on each platform.
 */
#include "StandaloneOptions.h"
#include "AudioSystems.h"

namespace dazeduv::standalone
{
    namespace
    {
        // Ignores case, so "Jack" finds "JACK"; an unknown name gives an empty string, which the
        // parser treats as an error.
        juce::String deviceTypeFor (const juce::String& argument)
        {
            for (const auto& system : audioSystems())
                if (argument.equalsIgnoreCase (system.argument))
                    return system.deviceType;

            return {};
        }
    }

    juce::String audioSystemArguments (const juce::String& separator)
    {
        juce::StringArray arguments;

        for (const auto& system : audioSystems())
            arguments.add (system.argument);

        return arguments.joinIntoString (separator);
    }

    StandaloneOptions parseStandaloneOptions (const juce::StringArray& arguments)
    {
        StandaloneOptions options;

        // Stops at the first error. A repeated option overwrites the earlier one.
        for (int i = 0; i < arguments.size() && options.error.isEmpty(); ++i)
        {
            auto name = arguments[i];
            juce::String value;
            // "--audio-system=alsa" splits into "--audio-system" and "alsa"; a single-dash
            // argument is never split.
            const auto inlineValue = name.startsWith ("--") && name.containsChar ('=');

            if (inlineValue)
            {
                value = name.fromFirstOccurrenceOf ("=", false, false);
                name = name.upToFirstOccurrenceOf ("=", false, false);
            }

            if ((name == "--help" || name == "-h") && ! inlineValue)
                options.action = StandaloneOptions::Action::help;
            else if (name == "--version" && ! inlineValue)
                options.action = StandaloneOptions::Action::version;
            else if (name == "--audio-system")
            {
                // Takes the next argument and steps over it. As the last argument the option keeps
                // an empty value, which the lookup below rejects.
                if (! inlineValue && i + 1 < arguments.size())
                    value = arguments[++i];

                options.audioSystem = deviceTypeFor (value.trim());

                if (options.audioSystem.isEmpty())
                    options.error = "--audio-system: '" + value + "' is not an audio system (" + audioSystemArguments (" or ") + ")";
            }
            else if (inlineValue)
                options.error = name + " takes no value";
            else
                options.error = (name.startsWith ("-") ? "unknown option '" : "unexpected argument '") + name + "' (see --help)";
        }

        return options;
    }
}
