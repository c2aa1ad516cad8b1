# A mend to JUCE 7.0.5's timer thread, made in a copy of the events module's source.
#
# Once any timer has run, the framework's timer thread wakes at least ten times a second
# for as long as the process lives, with timers or without ("running this loop also helps
# keep the approximate millisecond counter up to date"). The framework's own state object
# starts a timer in every instance, so every process that has loaded the plug-in kept
# this thread busy, playing or not. In this copy the thread sleeps until a timer is
# added when none is running (adding one already wakes it), and the time it slept is
# not counted against the timer that wakes it. The events module's entry source is
# copied with its includes made absolute and the timer's source replaced by the mended
# copy (and the Linux message queue's by its own, PatchLinuxMessaging.cmake); the
# plug-in's code compiles the copy. JUCE's own files are never changed.

get_target_property(dazeduv_juce_modules juce::juce_events INTERFACE_JUCE_MODULE_PATH)
set(dazeduv_events_entry "${dazeduv_juce_modules}/juce_events/juce_events.cpp")
set(dazeduv_timer_original "${dazeduv_juce_modules}/juce_events/timers/juce_Timer.cpp")
set(dazeduv_timer_dir "${CMAKE_CURRENT_BINARY_DIR}/mended_timer_thread")

file(READ "${dazeduv_timer_original}" dazeduv_timer_source)

function(dazeduv_mend_timer original replacement what)
    string(FIND "${dazeduv_timer_source}" "${original}" found_at)
    if(found_at EQUAL -1)
        message(FATAL_ERROR "The timer thread at ${dazeduv_timer_original} no longer contains ${what}; "
                            "check whether this JUCE version still needs the mend made there.")
    endif()
    string(REPLACE "${original}" "${replacement}" mended "${dazeduv_timer_source}")
    set(dazeduv_timer_source "${mended}" PARENT_SCOPE)
endfunction()

dazeduv_mend_timer(
"            // don't wait for too long because running this loop also helps keep the
            // Time::getApproximateMillisecondTimer value stay up-to-date
            wait (jlimit (1, 100, timeUntilFirstTimer));"
"            // Mended in this copy: with no timer running, sleep until one is added (which
            // wakes this thread), and do not count the sleep against the timer.
            if (timeUntilFirstTimer == noTimerRunning)
            {
                wait (-1);
                lastTime = Time::getMillisecondCounter();
                continue;
            }

            // don't wait for too long because running this loop also helps keep the
            // Time::getApproximateMillisecondTimer value stay up-to-date
            wait (jlimit (1, 100, timeUntilFirstTimer));"
    "the loop's wait")

dazeduv_mend_timer(
"        if (timers.empty())
            return 1000;"
"        if (timers.empty())
            return noTimerRunning;"
    "the wait when no timer runs")

dazeduv_mend_timer(
"    void handleAsyncUpdate() override
    {
        startThread (Priority::high);
    }"
"    void handleAsyncUpdate() override
    {
        startThread (Priority::high);
    }

    static constexpr int noTimerRunning = std::numeric_limits<int>::max();"
    "the thread's start")

file(WRITE "${dazeduv_timer_dir}/juce_Timer_waiting.cpp.in" "${dazeduv_timer_source}")
configure_file("${dazeduv_timer_dir}/juce_Timer_waiting.cpp.in" "${dazeduv_timer_dir}/juce_Timer_waiting.cpp" COPYONLY)

file(READ "${dazeduv_events_entry}" dazeduv_events_source)
string(FIND "${dazeduv_events_source}" "#include \"timers/juce_Timer.cpp\"" dazeduv_found_at)
if(dazeduv_found_at EQUAL -1)
    message(FATAL_ERROR "${dazeduv_events_entry} no longer includes timers/juce_Timer.cpp; check the timer thread's mend.")
endif()
string(REPLACE "#include \"timers/juce_Timer.cpp\"" "#include \"${dazeduv_timer_dir}/juce_Timer_waiting.cpp\""
       dazeduv_events_source "${dazeduv_events_source}")
# the Linux message queue's own mends (PatchLinuxMessaging.cmake)
string(FIND "${dazeduv_events_source}" "#include \"native/juce_linux_Messaging.cpp\"" dazeduv_found_at)
if(dazeduv_found_at EQUAL -1)
    message(FATAL_ERROR "${dazeduv_events_entry} no longer includes native/juce_linux_Messaging.cpp; check the message queue's mend.")
endif()
string(REPLACE "#include \"native/juce_linux_Messaging.cpp\"" "#include \"${DAZEDUV_MENDED_LINUX_MESSAGING}\""
       dazeduv_events_source "${dazeduv_events_source}")
string(REGEX REPLACE "#include \"([a-z]+/[^\"]+|juce_events\\.h)\"" "#include <juce_events/\\1>"
       dazeduv_events_source "${dazeduv_events_source}")
file(WRITE "${dazeduv_timer_dir}/juce_events_mended.cpp.in" "${dazeduv_events_source}")
configure_file("${dazeduv_timer_dir}/juce_events_mended.cpp.in" "${dazeduv_timer_dir}/juce_events_mended.cpp" COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${dazeduv_timer_original}" "${dazeduv_events_entry}")

include("${CMAKE_CURRENT_LIST_DIR}/CompileMendedCopy.cmake")
dazeduv_compile_mended_copy(juce_events "${dazeduv_events_entry}" "${dazeduv_timer_dir}/juce_events_mended.cpp")
