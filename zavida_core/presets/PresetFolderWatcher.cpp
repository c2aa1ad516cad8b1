#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace zavida
{
    namespace
    {
        constexpr std::uint32_t folderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE
                                               | IN_DELETE_SELF | IN_MOVE_SELF;
    }

    PresetFolderWatcher::Registration::Registration (const juce::File& root, std::function<void()> rescan)
        : watcher (PresetFolderWatcher::getShared()), rescanFunction (std::move (rescan)), rootFolder (root)
    {
        watcher->add (*this);
    }

    PresetFolderWatcher::Registration::~Registration()
    {
        watcher->remove (*this);
    }

    std::shared_ptr<PresetFolderWatcher> PresetFolderWatcher::getShared()
    {
        return SharedWhileHeld<PresetFolderWatcher>::get ([] { return std::make_shared<PresetFolderWatcher>(); });
    }

    PresetFolderWatcher::PresetFolderWatcher()
    {
        inotifyFd = inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);

        // an event descriptor rather than a pipe: no write to it can raise SIGPIPE
        wakeFd = eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);

        thread = std::thread ([this] { run(); });
    }

    PresetFolderWatcher::~PresetFolderWatcher()
    {
        quitting.store (true, std::memory_order_release);
        wake();
        thread.join();

        for (auto fd : { inotifyFd, wakeFd })
            if (fd >= 0)
                close (fd);
    }

    void PresetFolderWatcher::wake() noexcept
    {
        if (wakeFd >= 0)
            eventfd_write (wakeFd, 1);
    }

    void PresetFolderWatcher::add (Registration& registration)
    {
        std::unique_lock<std::mutex> guard (lock);
        registrations.push_back (&registration);
        const auto added = ++rootsAdded;
        rootsChanged.store (true, std::memory_order_release);
        wake();

        // a change made once the manager exists must not pass unseen: the root is watched
        // before this returns (or found unwatchable, and rescanned on the fallback period)
        rootsWatched.wait_for (guard, std::chrono::seconds (2), [&] { return rootsLookedAt >= added; });
    }

    void PresetFolderWatcher::remove (Registration& registration)
    {
        std::unique_lock<std::mutex> guard (lock);
        registrations.erase (std::remove (registrations.begin(), registrations.end(), &registration), registrations.end());

        // a rescan of its own in progress is let finish (its manager has told it to hurry)
        rescanFinished.wait (guard, [&] { return rescanning != &registration; });
    }

    bool PresetFolderWatcher::watchTree (const juce::File& folder)
    {
        if (inotifyFd < 0 || ! folder.isDirectory())
            return false;

        const auto wd = inotify_add_watch (inotifyFd, folder.getFullPathName().toRawUTF8(), folderEvents | IN_ONLYDIR);

        if (wd < 0)
            return false;

        watchedFolders[wd] = folder;
        auto allWatched = true;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories,
                                                                juce::File::FollowSymlinks::no))
            allWatched = watchTree (entry.getFile()) && allWatched;

        return allWatched;
    }

    void PresetFolderWatcher::watchNewRoots()
    {
        std::vector<juce::File> roots;
        std::uint64_t added = 0;

        {
            const std::lock_guard<std::mutex> guard (lock);
            added = rootsAdded;

            for (auto* registration : registrations)
                roots.push_back (registration->rootFolder);
        }

        for (const auto& root : roots)
            if (watchedRoots.count (root.getFullPathName()) == 0 && watchTree (root))
                watchedRoots.insert (root.getFullPathName());

        {
            const std::lock_guard<std::mutex> guard (lock);
            rootsLookedAt = added;
        }

        rootsWatched.notify_all();
    }

    bool PresetFolderWatcher::readEvents()
    {
        alignas (inotify_event) char buffer[16384];
        auto changed = false;

        for (;;)
        {
            const auto length = read (inotifyFd, buffer, sizeof (buffer));

            if (length <= 0)
                return changed;

            for (auto* at = buffer; at < buffer + length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (at);
                at += sizeof (inotify_event) + event->len;
                changed = true;

                const auto folder = watchedFolders.find (event->wd);

                if (folder == watchedFolders.end())
                    continue;

                if ((event->mask & IN_ISDIR) != 0 && (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0 && event->len > 0)
                    watchTree (folder->second.getChildFile (event->name));

                if ((event->mask & IN_IGNORED) != 0)
                {
                    // the folder is gone; a root that comes back is watched again
                    watchedRoots.erase (folder->second.getFullPathName());
                    watchedFolders.erase (folder);
                }
            }
        }
    }

    void PresetFolderWatcher::rescanAll()
    {
        for (;;)
        {
            std::function<void()> rescan;

            {
                std::unique_lock<std::mutex> guard (lock);

                // the next registration not yet rescanned this round
                Registration* next = nullptr;

                for (auto* registration : registrations)
                    if (rescanned.count (registration) == 0)
                    {
                        next = registration;
                        break;
                    }

                if (next == nullptr)
                    break;

                rescanned.insert (next);
                rescanning = next;
                rescan = next->rescanFunction;
            }

            rescan();

            {
                const std::lock_guard<std::mutex> guard (lock);
                rescanning = nullptr;
            }

            rescanFinished.notify_all();
        }

        rescanned.clear();
    }

    void PresetFolderWatcher::run()
    {
        pthread_setname_np (pthread_self(), "Preset Watcher");

        auto rescanDue = false;

        while (! quitting.load (std::memory_order_acquire))
        {
            if (rootsChanged.exchange (false, std::memory_order_acq_rel))
                watchNewRoots();

            auto unwatched = inotifyFd < 0;

            {
                const std::lock_guard<std::mutex> guard (lock);

                for (auto* registration : registrations)
                    unwatched = unwatched || watchedRoots.count (registration->rootFolder.getFullPathName()) == 0;
            }

            // Sleeps until a folder changes; where a root cannot be watched, for the
            // fallback period; while changes come in, until they have stopped for a moment.
            const auto timeout = rescanDue ? quietMs : (unwatched ? fallbackRescanMs : -1);

            pollfd descriptors[2] { { wakeFd, POLLIN, 0 }, { inotifyFd, POLLIN, 0 } };
            const auto ready = poll (descriptors, inotifyFd >= 0 ? 2 : 1, timeout);

            if ((descriptors[0].revents & POLLIN) != 0)
            {
                eventfd_t drained = 0;
                eventfd_read (wakeFd, &drained);
            }

            if (inotifyFd >= 0 && (descriptors[1].revents & POLLIN) != 0 && readEvents())
            {
                rescanDue = true;
                continue;
            }

            if (quitting.load (std::memory_order_acquire))
                break;

            if (ready == 0 && (rescanDue || unwatched))
            {
                rescanDue = false;
                rescanAll();

                // a root that could not be watched (not there yet) is tried again
                if (unwatched)
                    rootsChanged.store (true, std::memory_order_release);
            }
        }
    }
}
