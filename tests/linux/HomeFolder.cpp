/*
 * Keeps the home folder in the HOME variable itself, so current() and applicationData() follow
 * whatever use() last set.
 */
#include "../HomeFolder.h"

#include <cstdlib>

namespace homefolder
{
    juce::File current()
    {
        return juce::File (juce::String::fromUTF8 (std::getenv ("HOME")));
    }

    juce::File applicationData()
    {
        return current().getChildFile (".config");
    }

    void use (const juce::File& folder)
    {
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
}
