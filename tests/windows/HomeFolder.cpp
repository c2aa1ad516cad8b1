#include "../HomeFolder.h"

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

namespace homefolder
{
    juce::File current()
    {
        wchar_t profile[MAX_PATH] {};
        GetEnvironmentVariableW (L"USERPROFILE", profile, MAX_PATH);
        return juce::File (juce::String (profile));
    }

    void use (const juce::File& folder)
    {
        // the user's application data (where the presets live) is found through the profile
        const auto roaming = folder.getChildFile ("AppData").getChildFile ("Roaming");
        roaming.createDirectory();
        SetEnvironmentVariableW (L"USERPROFILE", folder.getFullPathName().toWideCharPointer());
        SetEnvironmentVariableW (L"APPDATA", roaming.getFullPathName().toWideCharPointer());
    }
}
