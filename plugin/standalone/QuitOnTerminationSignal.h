#pragma once

#include <functional>

namespace dazeduv::standalone
{
    /** Turns Ctrl+C and a request to end the process (a termination signal on Linux, the
        console closing on Windows) into an orderly quit on the message thread, which saves
        the settings and closes the audio device, instead of the process ending where it
        stands. One at a time. (Each system's version is in a folder of its own.) */
    class QuitOnTerminationSignal
    {
    public:
        explicit QuitOnTerminationSignal (std::function<void()> quit);
        ~QuitOnTerminationSignal();

        QuitOnTerminationSignal (const QuitOnTerminationSignal&) = delete;
        QuitOnTerminationSignal& operator= (const QuitOnTerminationSignal&) = delete;
    };
}
