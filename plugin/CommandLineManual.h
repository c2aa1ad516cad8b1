#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace dazeduv
{
    /** A program's command line as its user reads it, kept once and rendered two ways:
        as the text --help prints and as its manual page, so the two cannot drift apart. */
    struct CommandLineManual
    {
        struct Option
        {
            juce::String name;
            juce::String valueName; // empty for a switch
            juce::String help;
        };

        struct Section
        {
            juce::String title;
            juce::StringArray paragraphs;
        };

        juce::String program;
        juce::String summary;            // the manual's one-line NAME
        juce::StringArray synopsis;      // one usage form per line, without the program's name
        juce::StringArray description;   // paragraphs
        std::vector<Option> options;
        std::vector<Section> sections;   // after the options, in both renderings
        juce::StringArray seeAlso;       // manual pages, e.g. "jackd(1)"

        juce::String helpText() const;

        /** The manual page in the man(7) macro language, section 1. */
        juce::String manualPage (const juce::String& version, const juce::String& date) const;
    };
}
