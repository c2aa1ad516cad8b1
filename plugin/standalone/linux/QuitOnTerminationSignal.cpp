/*
 * Passes termination signals to the message loop through a pipe, since a signal handler may call
 * very little. The constructor opens the pipe, registers its reader and only then installs the
 * handlers; the destructor undoes this with the handlers first.
 */
#include "../QuitOnTerminationSignal.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace dazeduv::standalone
{
    namespace
    {
        // The handler may only write to a pipe; the message loop reads the other end.
        int signalPipe[2] { -1, -1 };
        constexpr int handledSignals[] { SIGINT, SIGTERM, SIGHUP };

        extern "C" void onTerminationSignal (int)
        {
            const char byte = 1;
            // The pipe does not block: if it is full the byte is lost, but a wake-up is already
            // waiting.
            [[maybe_unused]] const auto written = ::write (signalPipe[1], &byte, 1);
        }
    }

    QuitOnTerminationSignal::QuitOnTerminationSignal (std::function<void()> quit)
    {
        jassert (signalPipe[0] < 0);

        // Without a pipe no handler is installed, and the descriptors stay at -1, which the
        // destructor tests.
        if (::pipe2 (signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;

        juce::LinuxEventLoop::registerFdCallback (signalPipe[0], [quit] (int fd)
        {
            char bytes[16];

            // Empties the pipe, so a burst of signals causes one quit.
            while (::read (fd, bytes, sizeof (bytes)) > 0)
            {
            }

            quit();
        });

        struct sigaction action {};
        action.sa_handler = onTerminationSignal;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART;

        for (const auto signalNumber : handledSignals)
            ::sigaction (signalNumber, &action, nullptr);
    }

    QuitOnTerminationSignal::~QuitOnTerminationSignal()
    {
        if (signalPipe[0] < 0)
            return;

        for (const auto signalNumber : handledSignals)
            ::signal (signalNumber, SIG_DFL);

        juce::LinuxEventLoop::unregisterFdCallback (signalPipe[0]);
        ::close (signalPipe[0]);
        ::close (signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
}
