# Mends to JUCE 7.0.5's Linux message queue and run loop, made in a copy of their source
# (juce_linux_Messaging.cpp), which the events module's copy (PatchTimerThread.cmake)
# includes in place of the original. JUCE's own files are never changed.
#
# A broken pipe ends the host: the queue wakes its reader by writing a byte to a socket
# pair, and write() on a socket whose other end is closed raises SIGPIPE, whose default
# action ends the whole process. Its destructor closes the reading end first, so a message
# posted from another thread meanwhile (while the last instance shuts the framework down)
# killed the host. In this copy the byte is sent with MSG_NOSIGNAL, and the queue's ends
# are closed writing end first.
#
# A removed listener is still called: the run loop tells its listeners of a changed set
# of descriptors from whichever thread changed it, through a list that neither that call
# nor a listener's removal locks. A listener removing itself on one thread (the message
# thread ending) could be called on another after it was gone. In this copy the list
# has a lock, held while it is called and while a listener is added or removed.

get_target_property(dazeduv_juce_modules juce::juce_events INTERFACE_JUCE_MODULE_PATH)
set(dazeduv_messaging_original "${dazeduv_juce_modules}/juce_events/native/juce_linux_Messaging.cpp")
set(dazeduv_messaging_dir "${CMAKE_CURRENT_BINARY_DIR}/mended_linux_messaging")
set(DAZEDUV_MENDED_LINUX_MESSAGING "${dazeduv_messaging_dir}/juce_linux_Messaging_mended.cpp")

file(READ "${dazeduv_messaging_original}" dazeduv_messaging_source)

function(dazeduv_mend_messaging original replacement what)
    string(FIND "${dazeduv_messaging_source}" "${original}" found_at)
    if(found_at EQUAL -1)
        message(FATAL_ERROR "The Linux message queue at ${dazeduv_messaging_original} no longer contains ${what}; "
                            "check whether this JUCE version still needs the mend made there.")
    endif()
    string(REPLACE "${original}" "${replacement}" mended "${dazeduv_messaging_source}")
    set(dazeduv_messaging_source "${mended}" PARENT_SCOPE)
endfunction()

dazeduv_mend_messaging(
"            [[maybe_unused]] auto numBytes = write (getWriteHandle(), &x, 1);"
"            // Mended in this copy: a closed reader must not raise SIGPIPE in the host.
            [[maybe_unused]] auto numBytes = send (getWriteHandle(), &x, 1, MSG_NOSIGNAL);"
    "the queue's write of its wake-up byte")

dazeduv_mend_messaging(
"        close (getReadHandle());
        close (getWriteHandle());"
"        // Mended in this copy: the writing end goes first.
        close (getWriteHandle());
        close (getReadHandle());"
    "the queue's closing of its socket pair")

dazeduv_mend_messaging(
"    ListenerList<LinuxEventLoopInternal::Listener> listeners;"
"    // Mended in this copy: locked while called, added to or removed from.
    ListenerList<LinuxEventLoopInternal::Listener, Array<LinuxEventLoopInternal::Listener*, CriticalSection>> listeners;"
    "the run loop's list of listeners")

file(WRITE "${dazeduv_messaging_dir}/juce_linux_Messaging_mended.cpp.in" "${dazeduv_messaging_source}")
configure_file("${dazeduv_messaging_dir}/juce_linux_Messaging_mended.cpp.in" "${DAZEDUV_MENDED_LINUX_MESSAGING}" COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${dazeduv_messaging_original}")
