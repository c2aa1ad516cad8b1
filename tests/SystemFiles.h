#pragma once

#include <juce_core/juce_core.h>

/** Kinds of files a preset folder may hold that only some systems make (each system's
    version is in a folder of its own). */
namespace systemfiles
{
    /** A FIFO with this name, which blocks a reader until a writer comes; on a system
        whose file systems hold none, an empty file instead (still no preset). */
    void makeFifo (const juce::File& file);

    /** Takes every permission to the file away; true when the calling user can still read
        it (an administrator), as on Windows, where files are read by permission lists a
        test does not change. */
    bool makeUnreadable (const juce::File& file);

    /** Gives the permissions back. */
    void makeReadable (const juce::File& file);
}
