/*
 * Reads per-thread figures from procfs: context switch totals for this process's threads of a
 * given name, and whether one thread sleeps. The map's keys are the thread ids that
 * isThreadWaiting() takes.
 */
#include "../ThreadWakes.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>

std::optional<std::map<int, long>> wakesOfThreadsNamed (const char* wanted)
{
    std::map<int, long> switches;

    if (auto* dir = opendir ("/proc/self/task"))
    {
        while (auto* entry = readdir (dir))
        {
            if (entry->d_name[0] == '.')
                continue;

            const auto base = std::string ("/proc/self/task/") + entry->d_name;
            std::ifstream comm (base + "/comm");
            std::string name;
            std::getline (comm, name);

            // The kernel keeps at most 15 characters of a thread's name, so a longer wanted name
            // matches nothing.
            if (name != wanted)
                continue;

            std::ifstream status (base + "/status");
            long total = 0;

            // Both kinds of switch are added up: 12 voluntary and 3 nonvoluntary give 15.
            for (std::string line; std::getline (status, line);)
                if (line.rfind ("voluntary_ctxt_switches:", 0) == 0 || line.rfind ("nonvoluntary_ctxt_switches:", 0) == 0)
                    total += std::atol (line.substr (line.find (':') + 1).c_str());

            switches[std::atoi (entry->d_name)] = total;
        }

        closedir (dir);
    }

    // Empty when no thread has the name.
    return switches;
}

bool isThreadWaiting (int threadId)
{
    // the state is the first field after the name, which ends with the last ')'
    std::ifstream stat ("/proc/self/task/" + std::to_string (threadId) + "/stat");
    std::string line;
    std::getline (stat, line);
    const auto nameEnd = line.rfind (')');
    return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] == 'S';
}
