#pragma once

namespace dazeduv::host
{
    /** Dispatches the events that the framework's connection to the display has already
        read off its socket; returns whether there were any.

        A call that waits for the display's reply (the framework makes many, in sizing and
        drawing windows) reads every event that came before the reply into the display
        library's own queue. The framework's message loop asks poll() whether the socket
        has anything to read, which it then has not, so those events wait until another one arrives:
        with nothing else happening, for ever (an embedded editor's frame kept the size it
        had before the events said otherwise, and the editor stayed out of sight). The
        host's message loop calls this between its slices. Systems whose message queue has
        no such second queue return false. */
    bool dispatchDisplayEventsReadAlready();
}
