/*
 * Waits on one wake event and one change handle per root, which covers the root's whole tree, so
 * no walk is needed. Each sleep builds its handle list afresh with the wake event first, so the
 * number of the handle that ended the wait leads back to its root.
 */
#include "WindowsHeaders.h"

namespace zavida::platform
{
    struct FolderChangeWatch::Native
    {
        struct Root
        {
            juce::File folder;
            HANDLE change;
        };

        // Auto-reset: a wake with nobody asleep stays set until the next sleep, which clears it;
        // several such wakes count as one.
        Native() : wakeEvent (CreateEventW (nullptr, FALSE, FALSE, nullptr)) {}

        ~Native()
        {
            for (auto& root : roots)
                FindCloseChangeNotification (root.change);

            if (wakeEvent != nullptr)
                CloseHandle (wakeEvent);
        }

        // Moves later roots down by one index, which is harmless as no index outlives a sleep.
        void forget (size_t index)
        {
            FindCloseChangeNotification (roots[index].change);
            roots.erase (roots.begin() + static_cast<std::ptrdiff_t> (index));
        }

        HANDLE wakeEvent;
        std::vector<Root> roots;
    };

    FolderChangeWatch::FolderChangeWatch() : native (std::make_unique<Native>()) {}
    FolderChangeWatch::~FolderChangeWatch() = default;

    bool FolderChangeWatch::watch (const juce::File& root)
    {
        // one wait covers the wake event and at most 63 roots
        if (native->wakeEvent == nullptr || ! root.isDirectory() || native->roots.size() + 1 >= MAXIMUM_WAIT_OBJECTS)
            return false;

        const auto change = FindFirstChangeNotificationW (root.getFullPathName().toWideCharPointer(), TRUE,
                                                          FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME
                                                              | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE);

        if (change == INVALID_HANDLE_VALUE)
            return false;

        native->roots.push_back ({ root, change });
        return true;
    }

    bool FolderChangeWatch::isWatching (const juce::File& root) const
    {
        return std::any_of (native->roots.begin(), native->roots.end(), [&] (const auto& r) { return r.folder == root; });
    }

    FolderChangeWatch::Woken FolderChangeWatch::sleep (int timeoutMs)
    {
        auto& n = *native;
        std::vector<HANDLE> handles { n.wakeEvent };

        for (const auto& root : n.roots)
            handles.push_back (root.change);

        const auto waited = WaitForMultipleObjects (static_cast<DWORD> (handles.size()), handles.data(), FALSE,
                                                    timeoutMs < 0 ? INFINITE : static_cast<DWORD> (timeoutMs));

        // The lowest signalled handle is the one reported, so a wake comes before a change; the
        // change stays signalled for the next sleep.
        if (waited == WAIT_OBJECT_0)
            return Woken::byWake;

        if (waited > WAIT_OBJECT_0 && waited < WAIT_OBJECT_0 + handles.size())
        {
            // Handle 0 is the wake event, so a result of WAIT_OBJECT_0 + 2 means the root at index
            // 1. Its handle must then be armed again, or it would stay signalled and end the next
            // sleep at once.
            const auto index = static_cast<size_t> (waited - WAIT_OBJECT_0 - 1);

            // a root that went away is watched again once it is back
            if (! FindNextChangeNotification (n.roots[index].change) || ! n.roots[index].folder.isDirectory())
                n.forget (index);

            return Woken::changed;
        }

        // A failed wait returns immediately, so the time is slept here instead: one second where
        // there was no limit.
        if (waited == WAIT_FAILED && timeoutMs != 0)
            Sleep (timeoutMs < 0 ? 1000 : static_cast<DWORD> (timeoutMs)); // never spin

        return Woken::timedOut;
    }

    void FolderChangeWatch::wake() noexcept
    {
        if (native->wakeEvent != nullptr)
            SetEvent (native->wakeEvent);
    }
}
