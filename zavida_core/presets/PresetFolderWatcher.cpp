namespace zavida
{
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
        thread = std::thread ([this] { run(); });
    }

    PresetFolderWatcher::~PresetFolderWatcher()
    {
        quitting.store (true, std::memory_order_release);
        wake();
        thread.join();
    }

    void PresetFolderWatcher::wake() noexcept
    {
        changes.wake();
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
            if (! changes.isWatching (root))
                changes.watch (root);

        {
            const std::lock_guard<std::mutex> guard (lock);
            rootsLookedAt = added;
        }

        rootsWatched.notify_all();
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
        platform::nameCurrentThread ("Preset Watcher");

        auto rescanDue = false;

        while (! quitting.load (std::memory_order_acquire))
        {
            if (rootsChanged.exchange (false, std::memory_order_acq_rel))
                watchNewRoots();

            auto unwatched = false;

            {
                const std::lock_guard<std::mutex> guard (lock);

                for (auto* registration : registrations)
                    unwatched = unwatched || ! changes.isWatching (registration->rootFolder);
            }

            // Sleeps until a folder changes; where a root cannot be watched, for the
            // fallback period; while changes come in, until they have stopped for a moment.
            const auto woken = changes.sleep (rescanDue ? quietMs : (unwatched ? fallbackRescanMs : -1));

            if (woken == platform::FolderChangeWatch::Woken::changed)
            {
                rescanDue = true;
                continue;
            }

            if (quitting.load (std::memory_order_acquire))
                break;

            if (woken == platform::FolderChangeWatch::Woken::timedOut && (rescanDue || unwatched))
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
