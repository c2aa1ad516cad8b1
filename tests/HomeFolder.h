#pragma once

#include <juce_core/juce_core.h>

/** The folder the plug-in keeps its user files below, as the system decides it for the
    process (each system's version is in a folder of its own): on Linux the home folder
    (HOME), on Windows the user's profile (USERPROFILE and APPDATA). */
namespace homefolder
{
    juce::File current();

    /** From here on the process's user files are below this folder. */
    void use (const juce::File& folder);

    /** The user's application data below the current folder: .config on Linux,
        AppData\Roaming on Windows. */
    juce::File applicationData();
}
