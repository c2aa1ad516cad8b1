#pragma once

#include <map>
#include <optional>

/** How often each of the process's threads with a name has woken so far (its context
    switches), by the system's id of the thread; nothing where the system does not say
    (each system's version is in a folder of its own). */
std::optional<std::map<int, long>> wakesOfThreadsNamed (const char* name);

/** Whether the thread of that id is waiting (asleep, not ready to run) right now; false
    where the system does not say. */
bool isThreadWaiting (int threadId);
