#pragma once

#include <memory>
#include <mutex>

namespace zavida
{
    /** One object of a kind for every instance in the process: made by the first that asks,
        shared by all that hold it, and gone when the last lets go (threads and all), so a
        process that has closed every instance keeps nothing running. */
    template <typename Object>
    class SharedWhileHeld
    {
    public:
        template <typename Make>
        static std::shared_ptr<Object> get (Make&& make)
        {
            auto& shared = state();
            const std::lock_guard<std::mutex> guard (shared.lock);
            auto object = shared.current.lock();

            if (object == nullptr)
            {
                object = make();
                shared.current = object;
            }

            return object;
        }

    private:
        struct State
        {
            std::mutex lock;
            std::weak_ptr<Object> current;
        };

        static State& state()
        {
            static State shared;
            return shared;
        }
    };
}
