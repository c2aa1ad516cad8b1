#pragma once

namespace zavida
{
    /** Carries news from threads that must not post messages (an audio thread, a host's
        own thread) to the message thread, for every instance in the process with one
        thread that sleeps until there is news.

        A client raises its flag with request(): an atomic exchange and, only when the
        courier is not already on its way, a post of its semaphore, which never blocks
        (platform::WakeSignal). The courier
        then waits a moment, so that a stream of changes (automation in every block) costs
        one delivery per moment rather than one per block, and triggers the asynchronous
        update of every client whose flag is up; the client's deliver() runs on
        the message thread. Nothing runs while nothing is requested. */
    class ChangeCourier
    {
    public:
        class Client : private juce::AsyncUpdater
        {
        public:
            Client();
            ~Client() override;

            /** Any thread; never blocks, never allocates. */
            void request() noexcept;

        protected:
            /** On the message thread, after one or more requests. */
            virtual void deliver() = 0;

            /** Ends deliveries for good: none starts after it returns, and one running on
                the message thread has finished. A derived class calls it first thing in its
                destructor, before the members a delivery reads are gone (hosts may destroy
                an instance on a thread of their own while the plug-in's message thread is
                delivering). */
            void stopDeliveries();

        private:
            friend class ChangeCourier;
            void handleAsyncUpdate() final;

            std::atomic<bool> requested { false };
            std::atomic<bool> stopped { false };
            std::atomic<bool> delivering { false };
            std::shared_ptr<ChangeCourier> courier;
        };

        /** How long the courier gathers requests before delivering them. */
        static constexpr int gatheringMs = 25;

        ChangeCourier();
        ~ChangeCourier();

    private:
        static std::shared_ptr<ChangeCourier> getShared();

        void add (Client& client);
        void remove (Client& client);
        void wake() noexcept;
        void run();

        std::mutex clientsLock;
        std::vector<Client*> clients;
        std::atomic<bool> wakeRequested { false };
        std::atomic<bool> quitting { false };
        platform::WakeSignal wakeUp;
        std::thread thread;

        JUCE_DECLARE_NON_COPYABLE (ChangeCourier)
    };
}
