/*
 * Makes a named pipe and switches a file's read permission off and on through POSIX calls.
 */
#include "../SystemFiles.h"

#include <sys/stat.h>
#include <unistd.h>

namespace systemfiles
{
    void makeFifo (const juce::File& file)
    {
        ::mkfifo (file.getFullPathName().toRawUTF8(), 0644);
    }

    // Returns true when the file can still be read despite mode 0.
    bool makeUnreadable (const juce::File& file)
    {
        file.setReadOnly (true);
        ::chmod (file.getFullPathName().toRawUTF8(), 0);
        return ::access (file.getFullPathName().toRawUTF8(), R_OK) == 0; // root reads anything
    }

    void makeReadable (const juce::File& file)
    {
        ::chmod (file.getFullPathName().toRawUTF8(), 0644);
    }
}
