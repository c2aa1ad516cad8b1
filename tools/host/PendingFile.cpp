/*
 * Checks the destination in the constructor, before any content is written, and then holds the
 * temporary file until commit() moves it over the destination.
 */
#include "PendingFile.h"

#include "HostError.h"

namespace dazeduv::host
{
    PendingFile::PendingFile (const juce::File& destinationFile)
        : destination (destinationFile)
    {
        if (destination.isDirectory())
            throw HostError ("output path is a folder: " + destinationPath());

        if (! destination.getParentDirectory().isDirectory())
            throw HostError ("output folder does not exist: " + folderPath());

        temporary = std::make_unique<juce::TemporaryFile> (destination, juce::TemporaryFile::useHiddenFile);
    }

    PendingFile::~PendingFile() = default;

    void PendingFile::commit()
    {
        // A second commit() throws here, because a successful one leaves temporary null.
        if (temporary == nullptr || ! temporary->overwriteTargetFileWithTemporary())
            throw HostError ("cannot move the finished file into place: " + destinationPath());

        // getTemporaryFile() dereferences temporary, so it must not be called after this.
        temporary.reset();
    }
}
