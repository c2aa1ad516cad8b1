# Mends to JUCE 7.0.5's VST3 wrapper, made in a copy of it (below).
#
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

# The wrapper's editor view does not answer a host's question which parameter lies
# under the pointer (the view's parameter finder), so the window's
# getControlParameterIndex would never be asked. This copy adds the finder: it finds
# the component at the point and asks the editor, as the other plug-in formats do.
function(dazeduv_patch_wrapper original replacement what)
    string(FIND "${dazeduv_wrapper_source}" "${original}" found_at)
    if(found_at EQUAL -1)
        message(FATAL_ERROR "The VST3 wrapper at ${dazeduv_wrapper_original} no longer contains ${what}; "
                            "check whether this JUCE version still needs the mend made there.")
    endif()
    string(REPLACE "${original}" "${replacement}" patched "${dazeduv_wrapper_source}")
    set(dazeduv_wrapper_source "${patched}" PARENT_SCOPE)
endfunction()

dazeduv_patch_wrapper(
"    class JuceVST3Editor  : public Vst::EditorView,
                            public Steinberg::IPlugViewContentScaleSupport,
"
"    class JuceVST3Editor  : public Vst::EditorView,
                            public Steinberg::IPlugViewContentScaleSupport,
                            public Steinberg::Vst::IParameterFinder,
"
    "the editor view's base list")

dazeduv_patch_wrapper(
"            const auto result = testFor (*this, targetIID, UniqueBase<IPlugViewContentScaleSupport>{});"
"            const auto result = testForMultiple (*this, targetIID, UniqueBase<IPlugViewContentScaleSupport>{},
                                                 UniqueBase<Vst::IParameterFinder>{});"
    "the editor view's interface query")

dazeduv_patch_wrapper(
"        tresult PLUGIN_API canResize() override
"
"        // Added in this copy: the parameter whose control lies under a point of the view.
        tresult PLUGIN_API findParameter (Steinberg::int32 xPos, Steinberg::int32 yPos, Vst::ParamID& resultTag) override
        {
            if (component == nullptr || owner == nullptr || owner->audioProcessor == nullptr)
                return kResultFalse;

            auto* editor = component->pluginEditor.get();

            if (editor == nullptr)
                return kResultFalse;

            const auto point = convertFromHostBounds ({ xPos, yPos, xPos, yPos });
            const auto local = editor->getLocalPoint (component.get(), Point<int> ((int) point.left, (int) point.top));

            if (! editor->getLocalBounds().contains (local))
                return kResultFalse;

            auto* hit = editor->getComponentAt (local);
            const auto index = hit != nullptr ? editor->getControlParameterIndex (*hit) : -1;

            if (index < 0)
                return kResultFalse;

            resultTag = owner->audioProcessor->getVSTParamIDForIndex (index);
            return kResultTrue;
        }

        tresult PLUGIN_API canResize() override
"
    "the editor view's canResize")

# The wrapper maps the host's channels for every block through a helper header that
# copies each bus's channel mapping, a vector, by value: one heap allocation and one
# release on the audio thread in every block. The copy of the wrapper includes a copy of
# that header which takes the mapping by reference instead. Nothing else in the plug-in
# uses the header's client-side classes, so the two copies never meet.
set(dazeduv_common_original "${dazeduv_juce_modules}/juce_audio_processors/format_types/juce_VST3Common.h")
set(dazeduv_common_patched "${CMAKE_CURRENT_BINARY_DIR}/patched_vst3_wrapper/juce_VST3Common_checked.h")
file(READ "${dazeduv_common_original}" dazeduv_common_source)
set(dazeduv_mapping_copy "            const auto mapping = map[busIndex];")
string(FIND "${dazeduv_common_source}" "${dazeduv_mapping_copy}" dazeduv_found_at)
if(dazeduv_found_at EQUAL -1)
    message(FATAL_ERROR "${dazeduv_common_original} no longer copies the channel mapping of each bus per block; "
                        "check whether this JUCE version still needs the copy taken by reference.")
endif()
string(REPLACE "${dazeduv_mapping_copy}" "            const auto& mapping = map[busIndex];"
       dazeduv_common_source "${dazeduv_common_source}")
file(CONFIGURE OUTPUT "${dazeduv_common_patched}" CONTENT "${dazeduv_common_source}" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${dazeduv_common_original}")

dazeduv_patch_wrapper(
"#include <juce_audio_processors/format_types/juce_VST3Common.h>"
"#include \"juce_VST3Common_checked.h\""
    "its include of the VST3 helper header")

# The wrapper marks parameter changes it makes itself with a thread-local flag. In a
# library loaded at run time such a variable lives in storage the C library allocates on
# the first use in each thread: the first automated value on every new audio thread
# called malloc there. In this copy the flag is in the static block reserved when the
# library is loaded (it is the library's only thread-local variable, one byte).
dazeduv_patch_wrapper(
"static thread_local bool inParameterChangedCallback = false;"
"static thread_local bool inParameterChangedCallback __attribute__ ((tls_model (\"initial-exec\"))) = false;"
    "the thread-local flag of parameter changes it makes itself")

# The message thread that sleeps until it has something to do (PatchLinuxMessageThread.cmake);
# the mended copy brings the run loop's internal header, so the wrapper's own include goes.
dazeduv_include_mended_message_thread(dazeduv_wrapper_source "The VST3 wrapper at ${dazeduv_wrapper_original}")
dazeduv_patch_wrapper(
" #include \"juce_events/native/juce_linux_EventLoopInternal.h\""
" // the run loop's internal header comes with the mended message thread"
    "its include of the run loop's internal header")

# The wrapper tells its controller in every block whether the host plays: a locked write
# to another object's memory in every block, also an asleep one's, where the flag hardly
# ever changes. Written only when it changes.
dazeduv_patch_wrapper(
"                juceVST3EditController->vst3IsPlaying = (processContext.state & Vst::ProcessContext::kPlaying) != 0;"
"                updateControllerIsPlaying ((processContext.state & Vst::ProcessContext::kPlaying) != 0);"
    "the playing flag set from the host's process context")
dazeduv_patch_wrapper(
"            zerostruct (processContext);

            if (juceVST3EditController != nullptr)
                juceVST3EditController->vst3IsPlaying = false;"
"            zerostruct (processContext);

            if (juceVST3EditController != nullptr)
                updateControllerIsPlaying (false);"
    "the playing flag cleared without a process context")
dazeduv_patch_wrapper(
"    tresult PLUGIN_API process (Vst::ProcessData& data) override
    {"
"    // Added in this copy: the controller's playing flag is written only when it changes.
    void updateControllerIsPlaying (bool isPlaying) noexcept
    {
        auto& flag = juceVST3EditController->vst3IsPlaying;

        if (flag.load (std::memory_order_relaxed) != isPlaying)
            flag = isPlaying;
    }

    tresult PLUGIN_API process (Vst::ProcessData& data) override
    {"
    "the audio processor's process call")

# Written only when it changes, so reconfiguring does not rebuild the wrapper.
file(CONFIGURE OUTPUT "${dazeduv_wrapper_patched}" CONTENT "${dazeduv_wrapper_source}" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${dazeduv_wrapper_original}")

include("${CMAKE_CURRENT_LIST_DIR}/CompileMendedCopy.cmake")
dazeduv_compile_mended_copy(juce_audio_plugin_client_VST3 "${dazeduv_wrapper_entry}" "${dazeduv_wrapper_patched}")
