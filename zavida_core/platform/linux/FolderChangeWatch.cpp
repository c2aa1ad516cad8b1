/*
 * Turns inotify events and an eventfd into one sleep that ends on a folder change, a wake or a
 * timeout. inotify watches single folders, not trees, so watching a root walks down it and adds a
 * watch per folder, and reading events adds folders that appear later. Events carry only a watch
 * descriptor and a name; the map filled by the walk turns them back into a path. A root counts as
 * watched from the time its whole tree was added until the kernel drops its watch.
 */
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace zavida::platform
{
    namespace
    {
        // A written file counts when it is closed, not at each write, so a long save does not keep
        // waking the sleeper.
        constexpr std::uint32_t folderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE
                                               | IN_DELETE_SELF | IN_MOVE_SELF;
    }

    struct FolderChangeWatch::Native
    {
        Native()
            : inotifyFd (inotify_init1 (IN_NONBLOCK | IN_CLOEXEC)),
              // an event descriptor rather than a pipe: no write to it can raise SIGPIPE
              wakeFd (eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC))
        {
        }

        ~Native()
        {
            for (auto fd : { inotifyFd, wakeFd })
                if (fd >= 0)
                    close (fd);
        }

        // Watches the folder before listing it, so a subfolder made meanwhile is either found by
        // the walk or reported as an event. Meeting a folder twice is harmless: inotify returns
        // the same descriptor and the map entry is rewritten.
        bool watchTree (const juce::File& folder)
        {
            if (inotifyFd < 0 || ! folder.isDirectory())
                return false;

            const auto wd = inotify_add_watch (inotifyFd, folder.getFullPathName().toRawUTF8(), folderEvents | IN_ONLYDIR);

            if (wd < 0)
                return false;

            watchedFolders[wd] = folder;
            auto allWatched = true;

            // The recursive call stands left of the &&, so one subfolder that fails does not keep
            // the others from being watched.
            for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories,
                                                                    juce::File::FollowSymlinks::no))
                allWatched = watchTree (entry.getFile()) && allWatched;

            return allWatched;
        }

        /** True when anything changed. */
        bool readEvents()
        {
            alignas (inotify_event) char buffer[16384];
            auto changed = false;

            // The descriptor is non-blocking: read fails once the queue is empty, which ends the
            // loop. Events left behind would end the next poll at once.
            for (;;)
            {
                const auto length = read (inotifyFd, buffer, sizeof (buffer));

                if (length <= 0)
                    return changed;

                for (auto* at = buffer; at < buffer + length;)
                {
                    const auto* event = reinterpret_cast<const inotify_event*> (at);
                    // Records vary in length: a 16-byte header with a len of 32 moves on 48 bytes.
                    // Stepping here, before the continue below, keeps a skipped event from being
                    // read for ever.
                    at += sizeof (inotify_event) + event->len;
                    changed = true;

                    const auto folder = watchedFolders.find (event->wd);

                    // A queue overflow comes with descriptor -1, which is in no map entry, yet it
                    // still counts as a change.
                    if (folder == watchedFolders.end())
                        continue;

                    if ((event->mask & IN_ISDIR) != 0 && (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0 && event->len > 0)
                        watchTree (folder->second.getChildFile (event->name));

                    if ((event->mask & IN_IGNORED) != 0)
                    {
                        // the folder is gone; a root that comes back is watched again
                        watchedRoots.erase (folder->second.getFullPathName());
                        // Last, because it invalidates the iterator that the line above reads.
                        watchedFolders.erase (folder);
                    }
                }
            }
        }

        const int inotifyFd;
        const int wakeFd;
        std::map<int, juce::File> watchedFolders; // by watch descriptor
        std::set<juce::String> watchedRoots;
    };

    FolderChangeWatch::FolderChangeWatch() : native (std::make_unique<Native>()) {}
    FolderChangeWatch::~FolderChangeWatch() = default;

    bool FolderChangeWatch::watch (const juce::File& root)
    {
        if (! native->watchTree (root))
            return false;

        native->watchedRoots.insert (root.getFullPathName());
        return true;
    }

    bool FolderChangeWatch::isWatching (const juce::File& root) const
    {
        return native->watchedRoots.count (root.getFullPathName()) != 0;
    }

    FolderChangeWatch::Woken FolderChangeWatch::sleep (int timeoutMs)
    {
        auto& n = *native;
        pollfd descriptors[2] { { n.wakeFd, POLLIN, 0 }, { n.inotifyFd, POLLIN, 0 } };
        const auto ready = poll (descriptors, n.inotifyFd >= 0 ? 2 : 1, timeoutMs);
        // A change outranks a wake: when both are ready the wake is drained too, and the caller
        // sees only the change.
        auto woken = ready > 0 ? Woken::byWake : Woken::timedOut;

        if ((descriptors[0].revents & POLLIN) != 0)
        {
            // One read sets the counter back to zero, so three wakes before a sleep end just that
            // one.
            eventfd_t drained = 0;
            eventfd_read (n.wakeFd, &drained);
        }

        if (n.inotifyFd >= 0 && (descriptors[1].revents & POLLIN) != 0 && n.readEvents())
            woken = Woken::changed;

        return woken;
    }

    void FolderChangeWatch::wake() noexcept
    {
        if (native->wakeFd >= 0)
            eventfd_write (native->wakeFd, 1);
    }
}
