#include "PendingPngFile.h"

#include "HostError.h"

namespace dazeduv::host
{
    PendingPngFile::PendingPngFile (const juce::File& destinationFile, const juce::Image& image)
        : destination (destinationFile)
    {
        const auto path = destination.getFullPathName().toStdString();

        if (destination.isDirectory())
            throw HostError ("output path is a folder: " + path);

        if (! destination.getParentDirectory().isDirectory())
            throw HostError ("output folder does not exist: " + destination.getParentDirectory().getFullPathName().toStdString());

        temporary = std::make_unique<juce::TemporaryFile> (destination, juce::TemporaryFile::useHiddenFile);

        juce::FileOutputStream stream (temporary->getFile());
        juce::PNGImageFormat png;

        if (! stream.openedOk())
            throw HostError ("cannot write in " + destination.getParentDirectory().getFullPathName().toStdString());

        if (! png.writeImageToStream (image, stream) || (stream.flush(), stream.getStatus().failed()))
            throw HostError ("failed writing " + path + " (disk full?)");
    }

    PendingPngFile::~PendingPngFile() = default;

    void PendingPngFile::commit()
    {
        if (temporary == nullptr || ! temporary->overwriteTargetFileWithTemporary())
            throw HostError ("cannot move the finished file into place: " + destination.getFullPathName().toStdString());

        temporary.reset();
    }
}
