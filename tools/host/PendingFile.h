#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

namespace dazeduv::host
{
    /** A file that only appears under its name once commit() is called: it is written
        beside the destination under a hidden name, and removed if the object goes away
        uncommitted. The constructor refuses a destination that is a folder or whose
        folder does not exist. */
    class PendingFile
    {
    public:
        explicit PendingFile (const juce::File& destination);
        virtual ~PendingFile();

        void commit();

        const juce::File& getDestination() const noexcept { return destination; }

    protected:
        /** Where the content goes until commit(). */
        const juce::File& getTemporaryFile() const noexcept { return temporary->getFile(); }

        std::string destinationPath() const { return destination.getFullPathName().toStdString(); }
        std::string folderPath() const { return destination.getParentDirectory().getFullPathName().toStdString(); }

    private:
        juce::File destination;
        std::unique_ptr<juce::TemporaryFile> temporary;
    };
}
