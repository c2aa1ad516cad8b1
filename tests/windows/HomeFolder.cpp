/*
 * Moves the current user's application data folder by rewriting the AppData value under two
 * registry keys, and points USERPROFILE and APPDATA of this process to match. The first use()
 * saves the old values and registers their return at exit; later calls only overwrite. current()
 * and applicationData() answer from the folder kept in memory, not from the registry.
 */
#include "../HomeFolder.h"

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

#include <cstdlib>

// The user's application data folder is where the system's registry of shell folders
// says it is (the environment does not move it); a test's own folder is put there, and
// the user's own put back when the program ends.
namespace homefolder
{
    namespace
    {
        constexpr const wchar_t* userShellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
        constexpr const wchar_t* shellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

        juce::File home;
        juce::String originalUserShellFolder, originalShellFolder;
        bool saved = false;

        juce::String readValue (const wchar_t* key)
        {
            wchar_t value[1024] {};
            DWORD size = sizeof (value);

            // RRF_NOEXPAND leaves a variable inside the value, such as %USERPROFILE%, as it is
            // written, so that the text put back at exit is the text that was there.
            if (RegGetValueW (HKEY_CURRENT_USER, key, L"AppData", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                              nullptr, value, &size) != ERROR_SUCCESS)
                return {};

            return juce::String (value);
        }

        void writeValue (const wchar_t* key, DWORD type, const juce::String& value)
        {
            const auto* text = value.toWideCharPointer();
            // The size is in bytes and includes the terminating null: "abc" gives (3 + 1) * 2 = 8.
            RegSetKeyValueW (HKEY_CURRENT_USER, key, L"AppData", type, text,
                             static_cast<DWORD> ((wcslen (text) + 1) * sizeof (wchar_t)));
        }

        void putTheUsersBack()
        {
            if (! saved)
                return;

            writeValue (userShellFolders, REG_EXPAND_SZ, originalUserShellFolder);
            writeValue (shellFolders, REG_SZ, originalShellFolder);
        }
    }

    juce::File current()
    {
        return home;
    }

    juce::File applicationData()
    {
        return home.getChildFile ("AppData").getChildFile ("Roaming");
    }

    void use (const juce::File& folder)
    {
        // Only the first call saves: a second one would take the previous test folder for the
        // user's own.
        if (! saved)
        {
            originalUserShellFolder = readValue (userShellFolders);
            originalShellFolder = readValue (shellFolders);
            saved = true;
            std::atexit (putTheUsersBack);
        }

        home = folder;
        const auto roaming = folder.getChildFile ("AppData").getChildFile ("Roaming");
        roaming.createDirectory();
        writeValue (userShellFolders, REG_EXPAND_SZ, roaming.getFullPathName());
        writeValue (shellFolders, REG_SZ, roaming.getFullPathName());
        SetEnvironmentVariableW (L"USERPROFILE", folder.getFullPathName().toWideCharPointer());
        SetEnvironmentVariableW (L"APPDATA", roaming.getFullPathName().toWideCharPointer());
    }
}
