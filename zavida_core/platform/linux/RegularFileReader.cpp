/*
 * Opens the path, checks through the open descriptor that it is a regular file of acceptable size,
 * then reads its start until enough has come, the file ends or a read fails.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zavida::platform
{
    bool readStartOfRegularFile (const juce::File& file, size_t limit, juce::int64 maxBytes, juce::MemoryBlock& bytes)
    {
        bytes.reset();

        // non-blocking: a FIFO opens at once, and is then refused as no regular file
        const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

        if (descriptor < 0)
            return false;

        // Asking the descriptor, not the path, makes the file checked the file read, even if the
        // path is replaced meanwhile.
        struct stat info {};
        auto ok = ::fstat (descriptor, &info) == 0 && S_ISREG (info.st_mode) && info.st_size <= maxBytes;

        if (ok)
        {
            const auto wanted = juce::jmin (limit, static_cast<size_t> (info.st_size));
            bytes.setSize (wanted);
            size_t done = 0;

            while (done < wanted)
            {
                const auto got = ::read (descriptor, static_cast<char*> (bytes.getData()) + done, wanted - done);

                if (got < 0 && errno == EINTR)
                    continue;

                if (got < 0)
                    ok = false;

                if (got <= 0)
                    break;

                done += static_cast<size_t> (got);
            }

            // A file that shrank since the size was taken gives fewer bytes and still succeeds.
            bytes.setSize (done);
        }

        ::close (descriptor);
        return ok;
    }
}
