#pragma once

namespace zavida::platform
{
    /** The system's notification of changes below folders, for one thread that sleeps
        until something changes: on Linux inotify (every folder below a root watched, and
        folders made later added), on Windows a change notification on each root's whole
        tree. Where a root cannot be watched (the system offers no notification, or its
        watches are used up, or the root is not there yet), isWatching() says so and the
        caller falls back to looking now and then. One thread calls everything but wake(). */
    class FolderChangeWatch
    {
    public:
        FolderChangeWatch();
        ~FolderChangeWatch();

        FolderChangeWatch (const FolderChangeWatch&) = delete;
        FolderChangeWatch& operator= (const FolderChangeWatch&) = delete;

        /** Starts watching a root and everything below it; false where it cannot. */
        bool watch (const juce::File& root);

        /** The root is watched, and has not gone away since. */
        bool isWatching (const juce::File& root) const;

        enum class Woken
        {
            changed,  // a file or folder below a watched root changed
            byWake,   // wake() was called
            timedOut
        };

        /** Sleeps until something below a watched root changes, wake() is called, or the
            time passes (-1: no limit). */
        Woken sleep (int timeoutMs);

        /** Ends a sleep (or the next one) at once. Any thread; never blocks. */
        void wake() noexcept;

    private:
        struct Native;
        std::unique_ptr<Native> native;
    };
}
