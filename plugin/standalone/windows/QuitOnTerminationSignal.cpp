#include "../QuitOnTerminationSignal.h"

#include <juce_events/juce_events.h>

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

namespace dazeduv::standalone
{
    namespace
    {
        // The console's handler runs on a thread of the system's own: it hands the quit to
        // the message thread and tells the system the event is taken care of.
        std::function<void()> quitOnMessageThread;

        BOOL WINAPI onConsoleEvent (DWORD event)
        {
            if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
                return FALSE;

            juce::MessageManager::callAsync (quitOnMessageThread);
            return TRUE;
        }
    }

    QuitOnTerminationSignal::QuitOnTerminationSignal (std::function<void()> quit)
    {
        jassert (quitOnMessageThread == nullptr);
        quitOnMessageThread = std::move (quit);
        SetConsoleCtrlHandler (onConsoleEvent, TRUE);
    }

    QuitOnTerminationSignal::~QuitOnTerminationSignal()
    {
        SetConsoleCtrlHandler (onConsoleEvent, FALSE);
        quitOnMessageThread = nullptr;
    }
}
