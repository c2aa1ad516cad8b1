# JUCE 7.0.5's VST3 wrapper reads the size of its private data from the trailer it
# appends to the plug-in's state and subtracts it from the state's length without
# checking it: a damaged trailer (one flipped byte is enough) makes it hand the
# plug-in a length far beyond the buffer, and the host crashes with the whole session.
# The wrapper source is copied into the build tree at configure time with the missing
# bounds check added, and the VST3 format target compiles the copy instead of the
# original. JUCE's own files are never changed or committed.

get_target_property(dazeduv_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(dazeduv_wrapper_original "${dazeduv_juce_modules}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
set(dazeduv_wrapper_entry "${dazeduv_juce_modules}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
set(dazeduv_wrapper_patched "${CMAKE_CURRENT_BINARY_DIR}/patched_vst3_wrapper/juce_VST3_Wrapper_checked.cpp")

file(READ "${dazeduv_wrapper_original}" dazeduv_wrapper_source)

# The copy lives elsewhere, so its relative includes go through the module path.
string(REGEX REPLACE "#include \"\\.\\./utility/([^\"]+)\"" "#include <juce_audio_plugin_client/utility/\\1>"
       dazeduv_wrapper_source "${dazeduv_wrapper_source}")

set(dazeduv_unchecked_subtraction
"                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);")

set(dazeduv_checked_subtraction
"                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);

                // Checked in this copy: the private data and the two size fields around it
                // must lie inside the state; a damaged state is ignored, so the plug-in
                // keeps the state it has.
                if (size < jucePrivDataIdentifierSize + 2 * sizeof (uint64)
                    || privateDataSize > size - jucePrivDataIdentifierSize - 2 * sizeof (uint64))
                    return;

                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);")

string(FIND "${dazeduv_wrapper_source}" "${dazeduv_unchecked_subtraction}" dazeduv_found_at)
if(dazeduv_found_at EQUAL -1)
    message(FATAL_ERROR "The VST3 wrapper at ${dazeduv_wrapper_original} does not contain the unchecked "
                        "private-data subtraction this build mends; check whether this JUCE version still needs it.")
endif()

string(REPLACE "${dazeduv_unchecked_subtraction}" "${dazeduv_checked_subtraction}"
       dazeduv_wrapper_source "${dazeduv_wrapper_source}")

# Written only when it changes, so reconfiguring does not rebuild the wrapper.
file(CONFIGURE OUTPUT "${dazeduv_wrapper_patched}" CONTENT "${dazeduv_wrapper_source}" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${dazeduv_wrapper_original}")

get_target_property(dazeduv_vst3_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(FIND dazeduv_vst3_sources "${dazeduv_wrapper_entry}" dazeduv_entry_index)
if(dazeduv_entry_index EQUAL -1)
    message(FATAL_ERROR "juce_audio_plugin_client_VST3 does not compile ${dazeduv_wrapper_entry}")
endif()
list(REMOVE_AT dazeduv_vst3_sources ${dazeduv_entry_index})
list(APPEND dazeduv_vst3_sources "${dazeduv_wrapper_patched}")
set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${dazeduv_vst3_sources}")
