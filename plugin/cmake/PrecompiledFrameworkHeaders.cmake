# Nearly every source of ours includes the framework's module headers, and parsing them is
# most of what compiling such a source costs (about 12 of its 14 seconds). The larger
# targets parse them once per build, into a precompiled header.

# What the compiler cache needs to take a source compiled with a precompiled header: GCC
# names the header in its preprocessed output rather than expanding it again (which costs
# as much as compiling without it), clang leaves the header's time stamp out.
function(dazeduv_cache_sources_with_precompiled_headers target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
    elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
endfunction()

# The target's own sources see the framework's headers before their first line; any
# further headers (the test framework's) are given after the target.
function(dazeduv_precompile_framework_headers target)
    set(dazeduv_framework_headers
        <juce_core/juce_core.h>
        <juce_events/juce_events.h>
        <juce_data_structures/juce_data_structures.h>
        <juce_audio_basics/juce_audio_basics.h>
        <juce_audio_formats/juce_audio_formats.h>
        <juce_audio_processors/juce_audio_processors.h>
        <juce_audio_devices/juce_audio_devices.h>
        <juce_audio_utils/juce_audio_utils.h>
        <juce_dsp/juce_dsp.h>
        <juce_graphics/juce_graphics.h>
        <juce_gui_basics/juce_gui_basics.h>
        <juce_gui_extra/juce_gui_extra.h>)
    target_precompile_headers(${target} PRIVATE ${dazeduv_framework_headers} ${ARGN})
    dazeduv_cache_sources_with_precompiled_headers(${target})
endfunction()

# A small target (a tool of one or two sources) compiled like the given one takes that
# target's precompiled header rather than making its own, with GCC. Clang holds a program's
# position-independent code (-fPIE) against a library's (-fPIC), so there the small
# targets compile without one.
function(dazeduv_reuse_framework_headers target from)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_precompile_headers(${target} REUSE_FROM ${from})
        dazeduv_cache_sources_with_precompiled_headers(${target})
    endif()
endfunction()

# The framework's module sources set up their module before including its header, so
# the target that compiles them (the shared code) leaves them out of its precompiled
# header, and compiles them as before in every other way. Every module is an interface
# library of the project's top folder.
function(dazeduv_compile_framework_sources_as_they_come target)
    get_property(libraries DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
    set(framework_sources "")
    foreach(library IN LISTS libraries)
        get_target_property(type ${library} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(module_sources ${library} INTERFACE_SOURCES)
            if(module_sources)
                list(APPEND framework_sources ${module_sources})
            endif()
        endif()
    endforeach()
    set_source_files_properties(${framework_sources} TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    # and they are compiled without the pedantic language the target's own sources use
    set_property(SOURCE ${framework_sources} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS -Wno-pedantic)
endfunction()
