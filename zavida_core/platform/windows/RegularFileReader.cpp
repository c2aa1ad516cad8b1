/*
 * Opens the path, checks through the open handle that it is a disk file, no folder and of
 * acceptable size, then reads its start in chunks until enough has come, the file ends or a read
 * fails.
 */
#include "WindowsHeaders.h"

namespace zavida::platform
{
    bool readStartOfRegularFile (const juce::File& file, size_t limit, juce::int64 maxBytes, juce::MemoryBlock& bytes)
    {
        bytes.reset();

        // Names such as CON or COM1 open devices in any folder: only a file on a disk is read.
        const auto handle = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);

        if (handle == INVALID_HANDLE_VALUE)
            return false;

        BY_HANDLE_FILE_INFORMATION info {};
        LARGE_INTEGER size {};
        // The order matters: each call fills the structure that the test after it reads.
        auto ok = GetFileType (handle) == FILE_TYPE_DISK && GetFileInformationByHandle (handle, &info) != 0
                  && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && GetFileSizeEx (handle, &size) != 0
                  && size.QuadPart <= maxBytes;

        if (ok)
        {
            const auto wanted = juce::jmin (limit, static_cast<size_t> (size.QuadPart));
            bytes.setSize (wanted);
            size_t done = 0;

            while (done < wanted)
            {
                DWORD got = 0;
                // ReadFile counts in 32 bits while size_t may have 64, so a read asks for at most
                // 1 GiB: 2.5 GiB takes at least three.
                const auto chunk = static_cast<DWORD> (juce::jmin (wanted - done, static_cast<size_t> (1) << 30));

                if (ReadFile (handle, static_cast<char*> (bytes.getData()) + done, chunk, &got, nullptr) == 0)
                    ok = false;

                if (! ok || got == 0)
                    break;

                done += got;
            }

            // Keeps only what was read; after a failed read that part stays in the block although
            // the result is false.
            bytes.setSize (done);
        }

        CloseHandle (handle);
        return ok;
    }
}
