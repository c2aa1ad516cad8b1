/*
 * Linux side of finding, loading and entering VST3 modules through dlopen and dlsym, and of moving
 * the process's idea of the home folder. The handle from loadLibrary is what the other module
 * functions take.
 */
#include "../SystemAccess.h"

#include <cstdlib>
#include <dlfcn.h>

namespace systemaccess
{
    juce::File vst3Library (const juce::File& bundle)
    {
        return bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
    }

    juce::File vst3ForHosting (const juce::File& bundle)
    {
        return bundle;
    }

    void* loadLibrary (const juce::File& library)
    {
        return dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    }

    void* exportedFunction (void* library, const char* name)
    {
        return library != nullptr ? dlsym (library, name) : nullptr;
    }

    bool enterVst3Module (void* library)
    {
        using Entry = bool (*) (void*);
        auto entry = reinterpret_cast<Entry> (exportedFunction (library, "ModuleEntry"));
        // ModuleEntry is handed the dlopen handle itself. A null library or a missing export
        // counts as a failed entry.
        return entry != nullptr && entry (library);
    }

    void leaveVst3Module (void* library)
    {
        using Exit = bool (*)();

        if (auto exit = reinterpret_cast<Exit> (exportedFunction (library, "ModuleExit")))
            exit();
    }

    void keepUserFilesIn (const juce::File& folder)
    {
        // The last argument makes setenv replace a HOME that is already set.
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
}
