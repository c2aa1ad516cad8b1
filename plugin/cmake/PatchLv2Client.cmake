# Mends to JUCE 7.0.5's LV2 client, made in a copy of it (the patch file beside this one).
#
# What the client lacks that hosts need:
# - its parameters are patch properties only, which many LV2 hosts neither show nor
#   automate and command-line hosts cannot set; here every parameter but the host bypass
#   (the lv2:enabled port) is a control input port, with its range, default and steps
#   in the parameter's own units, and the window writes its changes to those ports;
# - it refuses hosts that offer no URID map, options or maximum block length; here it
#   keeps a map of its own and a default maximum block length;
# - an unconnected output sequence (an optional port) is written through a null pointer;
# - the bypass parameter is set, and every listener told, in every block;
# - every block sweeps the changed-parameter flags (an atomic exchange per eight
#   parameters) for patch messages that, with control ports, are not sent;
# - a one-program processor is offered to hosts as a preset that does nothing;
# - the maintainer's mailbox is written as an empty address, which resolves to the file;
# - a time position without some key (a bar, a time signature) is read through a null
#   pointer;
# - every effect is declared a plain lv2:Plugin, which hosts file under no category; here
#   the class is the product's own (DAZEDUV_LV2_PLUGIN_CLASS).
# The client source is copied into the build tree at configure time and patched; the
# LV2 format target compiles the copy. JUCE's own files are never changed or committed.
# If the upstream text changes, the patch no longer applies and configuring stops.

get_target_property(dazeduv_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(dazeduv_lv2_original "${dazeduv_juce_modules}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp")
set(dazeduv_lv2_entry "${dazeduv_juce_modules}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp")
set(dazeduv_lv2_patch "${CMAKE_CURRENT_LIST_DIR}/Lv2Client.patch")
set(dazeduv_lv2_dir "${CMAKE_CURRENT_BINARY_DIR}/patched_lv2_client")
set(dazeduv_lv2_patched "${dazeduv_lv2_dir}/juce_LV2_Client_mended.cpp")

find_program(DAZEDUV_PATCH_PROGRAM patch REQUIRED)

# The upstream file has Windows line endings; the patch is made against plain ones.
file(READ "${dazeduv_lv2_original}" dazeduv_lv2_source)
string(REPLACE "\r\n" "\n" dazeduv_lv2_source "${dazeduv_lv2_source}")
file(WRITE "${dazeduv_lv2_dir}/original.cpp" "${dazeduv_lv2_source}")

execute_process(
    COMMAND "${DAZEDUV_PATCH_PROGRAM}" --silent --fuzz=0 --no-backup-if-mismatch
            -o "${dazeduv_lv2_dir}/patched.cpp" "${dazeduv_lv2_dir}/original.cpp" "${dazeduv_lv2_patch}"
    RESULT_VARIABLE dazeduv_lv2_patch_result
    OUTPUT_VARIABLE dazeduv_lv2_patch_output
    ERROR_VARIABLE dazeduv_lv2_patch_output)
if(NOT dazeduv_lv2_patch_result EQUAL 0)
    message(FATAL_ERROR "The LV2 client at ${dazeduv_lv2_original} no longer matches the text that "
                        "${dazeduv_lv2_patch} mends; check whether this JUCE version still needs each mend.\n"
                        "${dazeduv_lv2_patch_output}")
endif()

# The message thread that sleeps until it has something to do (PatchLinuxMessageThread.cmake).
file(READ "${dazeduv_lv2_dir}/patched.cpp" dazeduv_lv2_patched_source)
dazeduv_include_mended_message_thread(dazeduv_lv2_patched_source "The LV2 client at ${dazeduv_lv2_original}")

# Written only when it changes, so reconfiguring does not rebuild the client.
file(WRITE "${dazeduv_lv2_dir}/mended.cpp" "${dazeduv_lv2_patched_source}")
configure_file("${dazeduv_lv2_dir}/mended.cpp" "${dazeduv_lv2_patched}" COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${dazeduv_lv2_original}" "${dazeduv_lv2_patch}")

include("${CMAKE_CURRENT_LIST_DIR}/CompileMendedCopy.cmake")
dazeduv_compile_mended_copy(juce_audio_plugin_client_LV2 "${dazeduv_lv2_entry}" "${dazeduv_lv2_patched}")
