#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace dazeduv::lv2host
{
    /** Every thread of this process: its name, the CPU it has used (seconds), how often
        it has been switched off its core (each sleep and wake-up counts) and how often it
        went to sleep by itself (each such sleep ends in a wake-up). */
    struct ProcessThreads
    {
        struct Thread
        {
            std::string name;
            double cpuSeconds = 0.0;
            long switches = 0;
            long sleeps = 0;
        };

        std::map<pid_t, Thread> byId;

        static ProcessThreads read()
        {
            ProcessThreads threads;

            if (auto* dir = opendir ("/proc/self/task"))
            {
                while (auto* entry = readdir (dir))
                {
                    if (entry->d_name[0] == '.')
                        continue;

                    const auto base = std::string ("/proc/self/task/") + entry->d_name;
                    std::ifstream schedstat (base + "/schedstat"), comm (base + "/comm"), status (base + "/status");
                    Thread thread;
                    double runNs = 0.0;
                    schedstat >> runNs;
                    thread.cpuSeconds = runNs * 1.0e-9;
                    std::getline (comm, thread.name);

                    for (std::string line; std::getline (status, line);)
                        if (line.find ("ctxt_switches:") != std::string::npos)
                        {
                            const auto count = std::atol (line.substr (line.find (':') + 1).c_str());
                            thread.switches += count;

                            if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
                                thread.sleeps += count;
                        }

                    threads.byId[static_cast<pid_t> (std::atoi (entry->d_name))] = thread;
                }

                closedir (dir);
            }

            return threads;
        }
    };
}
