#pragma once

#include <condition_variable>
#include <map>
#include <set>

namespace zavida
{
    /** Watches the preset folders of every instance in the process with one thread that
        sleeps until a file below a watched root changes (the system's notification,
        platform::FolderChangeWatch), then, once the folder has been quiet for a moment, has
        each preset manager of that root rescan it. Where the system cannot watch a folder,
        the thread rescans every few seconds instead. */
    class PresetFolderWatcher
    {
    public:
        /** A preset manager's place among the watched: while it lives its rescan runs on
            the watcher's thread whenever its root changes. */
        class Registration
        {
        public:
            Registration (const juce::File& root, std::function<void()> rescan);
            ~Registration();

        private:
            std::shared_ptr<PresetFolderWatcher> watcher;
            std::function<void()> rescanFunction;
            juce::File rootFolder;

            friend class PresetFolderWatcher;
            JUCE_DECLARE_NON_COPYABLE (Registration)
        };

        /** How long a folder must be quiet before it is rescanned, and how often it is
            rescanned where it cannot be watched. */
        static constexpr int quietMs = 150;
        static constexpr int fallbackRescanMs = 5000;

        PresetFolderWatcher();
        ~PresetFolderWatcher();

    private:
        static std::shared_ptr<PresetFolderWatcher> getShared();

        void add (Registration& registration);
        void remove (Registration& registration);
        void run();
        void watchNewRoots();
        void rescanAll();
        void wake() noexcept;

        std::mutex lock;
        std::condition_variable rescanFinished;
        std::vector<Registration*> registrations;
        Registration* rescanning = nullptr;
        std::set<Registration*> rescanned; // in the round under way
        platform::FolderChangeWatch changes; // the run thread's own, but for its wake()
        std::atomic<bool> rootsChanged { false };
        std::uint64_t rootsAdded = 0, rootsLookedAt = 0; // under lock
        std::condition_variable rootsWatched;
        std::atomic<bool> quitting { false };
        std::thread thread;

        JUCE_DECLARE_NON_COPYABLE (PresetFolderWatcher)
    };
}
