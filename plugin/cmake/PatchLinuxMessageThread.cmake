# A mend to JUCE 7.0.5's message thread for Linux plug-ins, made in a copy of its header.
#
# In a host that gives the plug-in no run loop of its own (every LV2 host, and VST3 hosts
# without one) the plug-in's messages are dispatched by a thread of the framework's that
# looks for a message, and finding none sleeps for one millisecond and looks again: a
# thousand wake-ups a second in every process that has loaded the plug-in, playing or
# not. In this copy the thread sleeps in poll() on the run loop's file descriptors (the
# message queue's and the display's) until one of them has something; a descriptor added
# from another thread, and the request to stop, each wake it through an event descriptor
# of its own (which, unlike a pipe, no write can make raise SIGPIPE, even once the thread
# is gone). Both wrapper copies include this copy in place of the original.

get_target_property(dazeduv_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(dazeduv_message_thread_original "${dazeduv_juce_modules}/juce_audio_plugin_client/utility/juce_LinuxMessageThread.h")
set(dazeduv_message_thread_header "${CMAKE_CURRENT_BINARY_DIR}/mended_message_thread/juce_LinuxMessageThread_waiting.h")
set(dazeduv_message_thread_include "#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>")

file(READ "${dazeduv_message_thread_original}" dazeduv_message_thread_source)

function(dazeduv_mend_message_thread original replacement what)
    string(FIND "${dazeduv_message_thread_source}" "${original}" found_at)
    if(found_at EQUAL -1)
        message(FATAL_ERROR "The message thread at ${dazeduv_message_thread_original} no longer contains ${what}; "
                            "check whether this JUCE version still needs the mend made there.")
    endif()
    string(REPLACE "${original}" "${replacement}" mended "${dazeduv_message_thread_source}")
    set(dazeduv_message_thread_source "${mended}" PARENT_SCOPE)
endfunction()

dazeduv_mend_message_thread(
"        while (! threadShouldExit())
        {
            if (! dispatchNextMessageOnSystemQueue (true))
                Thread::sleep (1);
        }"
"        // Mended in this copy: between messages the thread sleeps until a descriptor of the
        // run loop has something, or it is woken through an event descriptor of its own (to
        // stop, or to take a new descriptor), instead of looking every millisecond. (It is also named
        // here: the framework's name is longer than Linux keeps, so tools never showed it.)
        pthread_setname_np (pthread_self(), \"JUCE Messages\");
        const WakeOnNewDescriptors wakeOnNewDescriptors { *this };

        while (! threadShouldExit())
        {
            if (dispatchNextMessageOnSystemQueue (true))
                continue;

            std::vector<pollfd> descriptors { { wakeEvent.fd, POLLIN, 0 } };

            for (const auto fd : LinuxEventLoopInternal::getRegisteredFds())
                descriptors.push_back ({ fd, POLLIN, 0 });

            if (wakeEvent.fd < 0)
            {
                Thread::sleep (1); // no event descriptor: looking every millisecond, as the framework does
                continue;
            }

            if (poll (descriptors.data(), static_cast<nfds_t> (descriptors.size()), -1) > 0 && descriptors.front().revents != 0)
            {
                eventfd_t drained = 0;
                eventfd_read (wakeEvent.fd, &drained);
            }
        }"
    "the dispatch loop that sleeps a millisecond at a time")

dazeduv_mend_message_thread(
"    void stop()
    {
        signalThreadShouldExit();
        stopThread (-1);
    }"
"    void stop()
    {
        signalThreadShouldExit();

        // it may be asleep until the next message (and messages may be refused by now)
        wake();
        stopThread (-1);
    }

    void wake()
    {
        if (wakeEvent.fd >= 0)
            eventfd_write (wakeEvent.fd, 1);
    }"
    "the thread's stop")

dazeduv_mend_message_thread(
"private:
    WaitableEvent threadInitialised;"
"private:
    /** A descriptor added from another thread would not be among those the loop sleeps
        on: the loop is woken to take the new set. */
    struct WakeOnNewDescriptors : private LinuxEventLoopInternal::Listener
    {
        explicit WakeOnNewDescriptors (MessageThread& t) : thread (t) { LinuxEventLoopInternal::registerLinuxEventLoopListener (*this); }
        ~WakeOnNewDescriptors() override { LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this); }

        void fdCallbacksChanged() override { thread.wake(); }

        MessageThread& thread;
    };

    struct WakeEvent
    {
        WakeEvent()  : fd (eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
        ~WakeEvent() { if (fd >= 0) close (fd); }
        const int fd;
    };

    WakeEvent wakeEvent; // before the thread starts, after it has stopped
    WaitableEvent threadInitialised;"
    "the thread's members")

# The copy reaches the run loop's descriptors through the framework's internal header,
# which the VST3 wrapper otherwise includes itself (later, and it has no include guard).
file(WRITE "${dazeduv_message_thread_header}.in"
"#if JUCE_LINUX || JUCE_BSD
 #include <poll.h>
 #include <sys/eventfd.h>
 #include <unistd.h>
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

${dazeduv_message_thread_source}")
configure_file("${dazeduv_message_thread_header}.in" "${dazeduv_message_thread_header}" COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${dazeduv_message_thread_original}")

# Makes a wrapper's source include the mended copy; stops configuring when it does not
# include the original.
function(dazeduv_include_mended_message_thread source_variable what)
    string(FIND "${${source_variable}}" "${dazeduv_message_thread_include}" found_at)
    if(found_at EQUAL -1)
        message(FATAL_ERROR "${what} no longer includes ${dazeduv_message_thread_include}; "
                            "check whether the message thread's mend still reaches it.")
    endif()
    string(REPLACE "${dazeduv_message_thread_include}" "#include \"${dazeduv_message_thread_header}\""
           mended "${${source_variable}}")
    set(${source_variable} "${mended}" PARENT_SCOPE)
endfunction()
