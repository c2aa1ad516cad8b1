// Checks, as an LV2 host loads the bundle (the system's lilv, no run loop given), that no
// thread of the plug-in wakes without work: several instances play noise, then silence
// until every one of them sleeps, then
//   1. go on receiving silence at the sound card's pace (asleep), and
//   2. are not run at all (the host stopped),
// and during each second no thread but the host's own may be switched onto a core even
// once. Also that the plug-in's threads are shared: their number does not grow with the
// instances.
//   dazeduv-lv2-idle-check BUNDLE.lv2
// Exit code 0 when every check holds; each failure is printed with the thread's name.
#include "MinimalLv2Host.h"
#include "ProcessThreads.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <random>
#include <thread>

namespace
{
    using namespace dazeduv::lv2host;

    constexpr double sampleRate = 48000.0;
    constexpr uint32_t blockSize = 256;
    const char* const pluginUri = "https://www.vadorud.com/plugins/dazeduv";

    int failures = 0;

    void check (bool condition, const std::string& what)
    {
        if (! condition)
        {
            std::printf ("FAILED: %s\n", what.c_str());
            ++failures;
        }
    }

    /** Threads that have been switched onto a core between the two readings, but this one. */
    std::vector<std::string> threadsThatWoke (const ProcessThreads& before, const ProcessThreads& after)
    {
        std::vector<std::string> woke;
        const auto self = static_cast<pid_t> (syscall (SYS_gettid));

        for (const auto& [id, thread] : after.byId)
        {
            const auto found = before.byId.find (id);

            if (id == self)
                continue;

            if (found == before.byId.end() || thread.switches != found->second.switches)
                woke.push_back (thread.name + " (" + std::to_string (found == before.byId.end() ? thread.switches
                                                                                               : thread.switches - found->second.switches)
                                + " wake-ups)");
        }

        return woke;
    }

    std::string joined (const std::vector<std::string>& names)
    {
        std::string text;

        for (const auto& name : names)
            text += (text.empty() ? "" : ", ") + name;

        return text;
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: dazeduv-lv2-idle-check BUNDLE.lv2\n");
        return 2;
    }

    Host host (argv[1], pluginUri, sampleRate, blockSize);

    if (host.plugin == nullptr)
    {
        std::printf ("FAILED: the plug-in is not in %s\n", argv[1]);
        return 1;
    }

    std::vector<float> noise (1 << 16);
    std::mt19937 random (3);
    std::uniform_real_distribution<float> level (-0.25f, 0.25f);

    for (auto& sample : noise)
        sample = level (random);

    const auto threadsWithoutInstances = ProcessThreads::read().byId.size();
    std::vector<std::unique_ptr<Instance>> instances;
    std::vector<size_t> threadCounts;

    for (int i = 0; i < 8; ++i)
    {
        instances.push_back (std::make_unique<Instance> (host));
        check (instances.back()->instance != nullptr, "instance " + std::to_string (i) + " started");
        threadCounts.push_back (ProcessThreads::read().byId.size());
    }

    if (failures > 0)
        return 1;

    check (threadCounts.front() == threadCounts.back(),
           "the plug-in's threads are shared: " + std::to_string (threadCounts.front() - threadsWithoutInstances) + " with one instance, "
               + std::to_string (threadCounts.back() - threadsWithoutInstances) + " with eight");

    // two seconds of noise, then silence well past every tail, as fast as it runs
    const auto blocksPerSecond = static_cast<size_t> (sampleRate / blockSize);
    size_t offset = 0;

    const auto play = [&] (size_t blocks, bool sound)
    {
        for (size_t b = 0; b < blocks; ++b, offset += blockSize)
            for (auto& instance : instances)
            {
                instance->feed (noise, offset, sound);
                instance->run();
            }
    };

    play (2 * blocksPerSecond, true);
    play (20 * blocksPerSecond, false);

    // asleep: silence at the sound card's pace for a second
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    auto before = ProcessThreads::read();
    timespec due {};
    clock_gettime (CLOCK_MONOTONIC, &due);

    for (size_t b = 0; b < blocksPerSecond; ++b)
    {
        due.tv_nsec += static_cast<long> (1.0e9 * blockSize / sampleRate);
        due.tv_sec += due.tv_nsec / 1000000000L;
        due.tv_nsec %= 1000000000L;
        clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
        play (1, false);
    }

    const auto asleep = threadsThatWoke (before, ProcessThreads::read());
    check (asleep.empty(), "no thread wakes while the instances sleep through silence; woke: " + joined (asleep));

    // stopped: nothing run for a second
    before = ProcessThreads::read();
    std::this_thread::sleep_for (std::chrono::seconds (1));
    const auto stopped = threadsThatWoke (before, ProcessThreads::read());
    check (stopped.empty(), "no thread wakes while the host is stopped; woke: " + joined (stopped));

    // and they still play once sound comes back
    play (1, true);
    auto loudest = 0.0f;

    for (auto& instance : instances)
        for (auto port : instance->outputs)
            for (auto sample : instance->audio[port])
                loudest = std::max (loudest, std::abs (sample));

    check (loudest > 1.0e-3f, "the instances wake on sound");

    std::printf ("%s: %zu plug-in threads for 8 instances\n", failures == 0 ? "passed" : "failed",
                 threadCounts.back() - threadsWithoutInstances);
    return failures == 0 ? 0 : 1;
}
