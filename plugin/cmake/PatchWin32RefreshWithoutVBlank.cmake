# A mend to JUCE 7.0.5's Windows windowing, made in a copy of the GUI module's source,
# for the Windows build. JUCE's own files are never changed.
#
# A window that never repaints: on Windows the framework draws what a window asks to
# repaint only when its display reports a vertical blank (DXGI's WaitForVBlank), and when
# the display reports none (a remote desktop, a virtual or headless display, Wine) it tries
# again every millisecond for ever: the plug-in's window then never draws anything after
# it opens, its meters never move, and the thread keeps a core awake. In this copy a
# display that reports no blank is given one every 16 ms (about 60 a second), as a display
# would, and the thread sleeps between them.

get_target_property(dazeduv_juce_modules juce::juce_gui_basics INTERFACE_JUCE_MODULE_PATH)
set(dazeduv_gui_entry "${dazeduv_juce_modules}/juce_gui_basics/juce_gui_basics.cpp")
set(dazeduv_windowing_original "${dazeduv_juce_modules}/juce_gui_basics/native/juce_win32_Windowing.cpp")
set(dazeduv_windowing_dir "${CMAKE_CURRENT_BINARY_DIR}/mended_win32_windowing")

file(READ "${dazeduv_windowing_original}" dazeduv_windowing_source)
set(dazeduv_vblank_wait "            if (output->WaitForVBlank() == S_OK)
                triggerAsyncUpdate();
            else
                Thread::sleep (1);")
string(FIND "${dazeduv_windowing_source}" "${dazeduv_vblank_wait}" dazeduv_found_at)
if(dazeduv_found_at EQUAL -1)
    message(FATAL_ERROR "The Windows windowing at ${dazeduv_windowing_original} no longer waits for the display's "
                        "blank as this mend expects; check whether this JUCE version still needs it.")
endif()
string(REPLACE "${dazeduv_vblank_wait}" "            // Mended in this copy: a display that reports no blank gets one every 16 ms.
            if (output->WaitForVBlank() != S_OK)
                Thread::sleep (16);

            triggerAsyncUpdate();" dazeduv_windowing_source "${dazeduv_windowing_source}")
# the copy lives elsewhere: the module's own files by their module path
string(REGEX REPLACE "#include \"(juce_[A-Za-z0-9_]+\\.h)\"" "#include <juce_gui_basics/native/\\1>"
       dazeduv_windowing_source "${dazeduv_windowing_source}")
file(WRITE "${dazeduv_windowing_dir}/juce_win32_Windowing_mended.cpp.in" "${dazeduv_windowing_source}")
configure_file("${dazeduv_windowing_dir}/juce_win32_Windowing_mended.cpp.in"
               "${dazeduv_windowing_dir}/juce_win32_Windowing_mended.cpp" COPYONLY)

file(READ "${dazeduv_gui_entry}" dazeduv_gui_source)
string(FIND "${dazeduv_gui_source}" "#include \"native/juce_win32_Windowing.cpp\"" dazeduv_found_at)
if(dazeduv_found_at EQUAL -1)
    message(FATAL_ERROR "${dazeduv_gui_entry} no longer includes native/juce_win32_Windowing.cpp; check the windowing's mend.")
endif()
string(REPLACE "#include \"native/juce_win32_Windowing.cpp\"" "#include \"${dazeduv_windowing_dir}/juce_win32_Windowing_mended.cpp\""
       dazeduv_gui_source "${dazeduv_gui_source}")
string(REGEX REPLACE "#include \"([a-zA-Z_0-9]+/[^\"]+|juce_gui_basics\\.h)\"" "#include <juce_gui_basics/\\1>"
       dazeduv_gui_source "${dazeduv_gui_source}")
file(WRITE "${dazeduv_windowing_dir}/juce_gui_basics_mended.cpp.in" "${dazeduv_gui_source}")
configure_file("${dazeduv_windowing_dir}/juce_gui_basics_mended.cpp.in" "${dazeduv_windowing_dir}/juce_gui_basics_mended.cpp" COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${dazeduv_windowing_original}" "${dazeduv_gui_entry}")

include("${CMAKE_CURRENT_LIST_DIR}/CompileMendedCopy.cmake")
dazeduv_compile_mended_copy(juce_gui_basics "${dazeduv_gui_entry}" "${dazeduv_windowing_dir}/juce_gui_basics_mended.cpp")
