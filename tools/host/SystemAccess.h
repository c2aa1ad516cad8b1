#pragma once

#include <juce_core/juce_core.h>

/** What the host tool, the preset writer and the tests need of the system they run on
    beside the framework (each system's version is in a folder of its own). */
namespace systemaccess
{
    /** The plug-in's library inside a VST3 bundle, for this system's architecture. */
    juce::File vst3Library (const juce::File& bundle);

    /** What the framework's VST3 hosting takes to load a bundle on this system: the bundle
        folder on Linux; on Windows, where this version of it loads only the library file
        itself, the library inside the bundle. */
    juce::File vst3ForHosting (const juce::File& bundle);

    /** Loads a library for the rest of the process (a module's static objects may outlive
        what they made); null when it cannot be loaded. */
    void* loadLibrary (const juce::File& library);

    /** An exported function of a loaded library; null when it has none by that name. */
    void* exportedFunction (void* library, const char* name);

    /** Enters and leaves a VST3 module as hosts on this system do (ModuleEntry and
        ModuleExit on Linux, InitDll and ExitDll on Windows); true when it was entered. */
    bool enterVst3Module (void* library);
    void leaveVst3Module (void* library);

    /** From here on the process keeps its user files (and finds the user's presets) below
        this folder instead of the user's own. */
    void keepUserFilesIn (const juce::File& folder);
}
