/*
 * Encodes the image into the temporary file during construction, so a constructed object needs
 * only commit().
 */
#include "PendingPngFile.h"

#include "HostError.h"

namespace dazeduv::host
{
    PendingPngFile::PendingPngFile (const juce::File& destinationFile, const juce::Image& image)
        : PendingFile (destinationFile)
    {
        juce::FileOutputStream stream (getTemporaryFile());
        juce::PNGImageFormat png;

        if (! stream.openedOk())
            throw HostError ("cannot write in " + folderPath());

        // flush() pushes out buffered bytes first, so a late write failure still shows in the
        // status.
        if (! png.writeImageToStream (image, stream) || (stream.flush(), stream.getStatus().failed()))
            throw HostError ("failed writing " + destinationPath() + " (disk full?)");
    }
}
