// The framework's own connection to the display, through its internal X11 declarations
// (this file is compiled without the precompiled framework headers, which leave them out).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "../DisplayEvents.h"

namespace dazeduv::host
{
    bool dispatchDisplayEventsReadAlready()
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

        if (display == nullptr)
            return false;

        auto* x11 = juce::X11Symbols::getInstance();
        int queued = 0, descriptor = -1;

        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            queued = x11->xEventsQueued (display, QueuedAlready);
            descriptor = x11->xConnectionNumber (display);
        }

        if (queued <= 0)
            return false;

        // the descriptor's own callback takes every event the library holds
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (descriptor);
        return true;
    }
}
