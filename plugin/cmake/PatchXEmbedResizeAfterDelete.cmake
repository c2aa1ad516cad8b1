# A mend to JUCE 7.0.5's X11 embedding component, which hosts a plug-in's window (our
# host tool and tests open the plug-in's editor through it), made in a copy of the
# gui_extra module's source.
#
# When the embedded window reports a new size and the component may not resize, the
# framework posts a message that calls back into the component's private part, with
# nothing to tell whether the component still exists when the message arrives: a
# window closed right after a resize left that message to read freed memory (the address
# sanitizer reports it). In this copy the message holds a safe pointer to the component
# and does nothing once the component is gone. JUCE's own files are never changed.

get_target_property(dazeduv_juce_modules juce::juce_gui_extra INTERFACE_JUCE_MODULE_PATH)
set(dazeduv_gui_extra_entry "${dazeduv_juce_modules}/juce_gui_extra/juce_gui_extra.cpp")
set(dazeduv_xembed_original "${dazeduv_juce_modules}/juce_gui_extra/native/juce_linux_XEmbedComponent.cpp")
set(dazeduv_xembed_dir "${CMAKE_CURRENT_BINARY_DIR}/mended_xembed")

file(READ "${dazeduv_xembed_original}" dazeduv_xembed_source)
set(dazeduv_xembed_unsafe "MessageManager::callAsync ([this] {componentMovedOrResized (owner, true, true);});")
string(FIND "${dazeduv_xembed_source}" "${dazeduv_xembed_unsafe}" dazeduv_found_at)
if(dazeduv_found_at EQUAL -1)
    message(FATAL_ERROR "${dazeduv_xembed_original} no longer posts its resize unguarded; check whether this JUCE version still needs the mend.")
endif()
string(REPLACE "${dazeduv_xembed_unsafe}"
    "MessageManager::callAsync ([this, alive = Component::SafePointer<Component> (&owner)] { if (alive != nullptr) componentMovedOrResized (owner, true, true); });"
    dazeduv_xembed_source "${dazeduv_xembed_source}")
file(WRITE "${dazeduv_xembed_dir}/juce_linux_XEmbedComponent_mended.cpp.in" "${dazeduv_xembed_source}")
configure_file("${dazeduv_xembed_dir}/juce_linux_XEmbedComponent_mended.cpp.in"
               "${dazeduv_xembed_dir}/juce_linux_XEmbedComponent_mended.cpp" COPYONLY)

file(READ "${dazeduv_gui_extra_entry}" dazeduv_gui_extra_source)
string(FIND "${dazeduv_gui_extra_source}" "#include \"native/juce_linux_XEmbedComponent.cpp\"" dazeduv_found_at)
if(dazeduv_found_at EQUAL -1)
    message(FATAL_ERROR "${dazeduv_gui_extra_entry} no longer includes native/juce_linux_XEmbedComponent.cpp; check the mend.")
endif()
string(REPLACE "#include \"native/juce_linux_XEmbedComponent.cpp\""
               "#include \"${dazeduv_xembed_dir}/juce_linux_XEmbedComponent_mended.cpp\""
               dazeduv_gui_extra_source "${dazeduv_gui_extra_source}")
string(REGEX REPLACE "#include \"([a-z_0-9]+/[^\"]+|juce_gui_extra\\.h)\"" "#include <juce_gui_extra/\\1>"
       dazeduv_gui_extra_source "${dazeduv_gui_extra_source}")
file(WRITE "${dazeduv_xembed_dir}/juce_gui_extra_mended.cpp.in" "${dazeduv_gui_extra_source}")
configure_file("${dazeduv_xembed_dir}/juce_gui_extra_mended.cpp.in" "${dazeduv_xembed_dir}/juce_gui_extra_mended.cpp" COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${dazeduv_xembed_original}" "${dazeduv_gui_extra_entry}")

include("${CMAKE_CURRENT_LIST_DIR}/CompileMendedCopy.cmake")
dazeduv_compile_mended_copy(juce_gui_extra "${dazeduv_gui_extra_entry}" "${dazeduv_xembed_dir}/juce_gui_extra_mended.cpp")
