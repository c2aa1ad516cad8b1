/*
 * Uses an ordinary file for the pipe and the read-only attribute, which leaves a file readable,
 * for permissions.
 */
#include "../SystemFiles.h"

namespace systemfiles
{
    void makeFifo (const juce::File& file)
    {
        file.create();
    }

    bool makeUnreadable (const juce::File& file)
    {
        file.setReadOnly (true);
        return true;
    }

    void makeReadable (const juce::File& file)
    {
        file.setReadOnly (false);
    }
}
