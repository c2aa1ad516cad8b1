/*
 * Windows side of finding, loading and entering VST3 modules through LoadLibraryW and
 * GetProcAddress, and of pointing the user's folders elsewhere by environment variables. The
 * handle from loadLibrary is what the other module functions take.
 */
#include "../SystemAccess.h"

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

namespace systemaccess
{
    juce::File vst3Library (const juce::File& bundle)
    {
        // The library keeps the bundle's full name, extension included: Echo.vst3 gives
        // Echo.vst3/Contents/x86_64-win/Echo.vst3.
        return bundle.getChildFile ("Contents/x86_64-win").getChildFile (bundle.getFileName());
    }

    juce::File vst3ForHosting (const juce::File& bundle)
    {
        // A plug-in that is a plain file is already the library, so only a folder is resolved to
        // the binary inside it.
        return bundle.isDirectory() ? vst3Library (bundle) : bundle;
    }

    void* loadLibrary (const juce::File& library)
    {
        return LoadLibraryW (library.getFullPathName().toWideCharPointer());
    }

    void* exportedFunction (void* library, const char* name)
    {
        return library != nullptr ? reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (library), name)) : nullptr;
    }

    bool enterVst3Module (void* library)
    {
        using Entry = bool (*)();
        // A null library also gives a null entry here, which the return below counts as success,
        // so callers check loadLibrary's result first.
        auto entry = reinterpret_cast<Entry> (exportedFunction (library, "InitDll"));

        // a module without the function needs no entering
        return entry == nullptr || entry();
    }

    void leaveVst3Module (void* library)
    {
        using Exit = bool (*)();

        if (auto exit = reinterpret_cast<Exit> (exportedFunction (library, "ExitDll")))
            exit();
    }

    void keepUserFilesIn (const juce::File& folder)
    {
        const auto roaming = folder.getChildFile ("AppData").getChildFile ("Roaming");
        roaming.createDirectory();
        SetEnvironmentVariableW (L"USERPROFILE", folder.getFullPathName().toWideCharPointer());
        SetEnvironmentVariableW (L"APPDATA", roaming.getFullPathName().toWideCharPointer());
    }
}
