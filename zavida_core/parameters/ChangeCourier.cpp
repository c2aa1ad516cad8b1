/*
 * Turns change requests into deliver calls on the message thread, gathered by one shared
 * background thread. request raises the client's flag and wakes the thread, which waits a moment
 * for further requests and then triggers an async update for each flagged client; juce later calls
 * handleAsyncUpdate. A flag already raised needs no second wake, so a burst of requests can end in
 * one delivery.
 */
namespace zavida
{
    ChangeCourier::Client::Client() : courier (ChangeCourier::getShared())
    {
        courier->add (*this);
    }

    ChangeCourier::Client::~Client()
    {
        // By now a derived class's part is gone, so a derived class has to call stopDeliveries in
        // its own destructor.
        stopDeliveries();
    }

    // Must not be called from inside deliver, where it would wait for itself.
    void ChangeCourier::Client::stopDeliveries()
    {
        if (stopped.exchange (true, std::memory_order_seq_cst))
            return;

        courier->remove (*this);
        cancelPendingUpdate();

        // a delivery that began before the flag was raised is waited for; one that begins
        // after sees the flag and does nothing
        while (delivering.load (std::memory_order_seq_cst))
            std::this_thread::yield();
    }

    void ChangeCourier::Client::handleAsyncUpdate()
    {
        // Each side writes its own flag before reading the other's; the sequentially consistent
        // order rules out that both miss the other.
        delivering.store (true, std::memory_order_seq_cst);

        if (! stopped.load (std::memory_order_seq_cst))
            deliver();

        delivering.store (false, std::memory_order_seq_cst);
    }

    void ChangeCourier::Client::request() noexcept
    {
        if (! requested.exchange (true, std::memory_order_acq_rel))
            courier->wake();
    }

    std::shared_ptr<ChangeCourier> ChangeCourier::getShared()
    {
        return SharedWhileHeld<ChangeCourier>::get ([] { return std::make_shared<ChangeCourier>(); });
    }

    ChangeCourier::ChangeCourier()
    {
        thread = std::thread ([this] { run(); });
    }

    ChangeCourier::~ChangeCourier()
    {
        // Set before the post, so the woken thread finds it.
        quitting.store (true, std::memory_order_release);
        wakeUp.post();
        thread.join();
    }

    void ChangeCourier::add (Client& client)
    {
        const std::lock_guard<std::mutex> guard (clientsLock);
        clients.push_back (&client);
    }

    void ChangeCourier::remove (Client& client)
    {
        const std::lock_guard<std::mutex> guard (clientsLock);
        clients.erase (std::remove (clients.begin(), clients.end(), &client), clients.end());
    }

    void ChangeCourier::wake() noexcept
    {
        if (! wakeRequested.exchange (true, std::memory_order_acq_rel))
            wakeUp.post();
    }

    void ChangeCourier::run()
    {
        platform::nameCurrentThread ("Change Courier");

        for (;;)
        {
            wakeUp.wait();

            if (quitting.load (std::memory_order_acquire))
                return;

            std::this_thread::sleep_for (std::chrono::milliseconds (gatheringMs));

            // A request from here on wakes the courier again; one made before is delivered now.
            wakeRequested.store (false, std::memory_order_seq_cst);

            // Held while the clients are triggered, so remove cannot return while a client is
            // still in use here.
            const std::lock_guard<std::mutex> guard (clientsLock);

            for (auto* client : clients)
                if (client->requested.exchange (false, std::memory_order_seq_cst))
                    client->triggerAsyncUpdate();
        }
    }
}
