# Two mends to JUCE 7.0.5's LV2 hosting (our host tool and tests host the built LV2
# bundle through it), made in a copy of the audio_processors module's source. JUCE's own
# files are never changed.
#
# Installed copies shadow the bundle asked for: the framework's LV2 host loads every bundle in the standard folders (~/.lv2,
# /usr/lib/lv2, /usr/local/lib/lv2) as soon as it is made, before any folder it is asked
# to search; an LV2 world keeps the first bundle that declares a plug-in, so an
# installed copy of the plug-in (the package, or the main command's copy in the home
# folder) shadows the bundle a developer asks to host. In this copy the host loads only
# the folders it is asked to search, and hosts exactly the bundle it is given.
#
# No version: the framework leaves an LV2 plug-in's version empty; in this copy it is the
# revision of the doap:release its description gives the plug-in or the plug-in's project.

get_target_property(dazeduv_juce_modules juce::juce_audio_processors INTERFACE_JUCE_MODULE_PATH)
set(dazeduv_processors_entry "${dazeduv_juce_modules}/juce_audio_processors/juce_audio_processors.cpp")
set(dazeduv_lv2_host_original "${dazeduv_juce_modules}/juce_audio_processors/format_types/juce_LV2PluginFormat.cpp")
set(dazeduv_lv2_host_dir "${CMAKE_CURRENT_BINARY_DIR}/mended_lv2_host")

file(READ "${dazeduv_lv2_host_original}" dazeduv_lv2_host_source)
set(dazeduv_lv2_host_preload "loadAllPluginsFromPaths (getDefaultLocationsToSearch());")
string(FIND "${dazeduv_lv2_host_source}" "${dazeduv_lv2_host_preload}" dazeduv_found_at)
if(dazeduv_found_at EQUAL -1)
    message(FATAL_ERROR "${dazeduv_lv2_host_original} no longer loads the standard folders when it is made; check whether this JUCE version still needs the mend.")
endif()
string(REPLACE "${dazeduv_lv2_host_preload}" "// (mended: only the folders the host is asked to search are loaded)"
               dazeduv_lv2_host_source "${dazeduv_lv2_host_source}")
set(dazeduv_lv2_host_no_version "result.pluginFormatName     = LV2PluginFormat::getFormatName();")
string(FIND "${dazeduv_lv2_host_source}" "${dazeduv_lv2_host_no_version}" dazeduv_found_at)
if(dazeduv_found_at EQUAL -1)
    message(FATAL_ERROR "${dazeduv_lv2_host_original} no longer describes a plug-in as this mend expects; check whether this JUCE version still needs it.")
endif()
string(REPLACE "${dazeduv_lv2_host_no_version}" "${dazeduv_lv2_host_no_version}
        // (mended: the version is the revision of the doap:release of the plug-in, or of
        // the project it is part of)
        {
            auto* lilvWorld = world->get();
            auto* release = lilv_new_uri (lilvWorld, \"http://usefulinc.com/ns/doap#release\");
            auto* revision = lilv_new_uri (lilvWorld, \"http://usefulinc.com/ns/doap#revision\");
            auto* version = lilv_world_get (lilvWorld, lilv_plugin_get_uri (plugin), release, nullptr);

            if (version == nullptr)
            {
                if (auto* project = lilv_plugin_get_project (plugin))
                {
                    version = lilv_world_get (lilvWorld, project, release, nullptr);
                    lilv_node_free (project);
                }
            }

            if (version != nullptr)
            {
                if (auto* number = lilv_world_get (lilvWorld, version, revision, nullptr))
                {
                    result.version = String::fromUTF8 (lilv_node_as_string (number));
                    lilv_node_free (number);
                }

                lilv_node_free (version);
            }

            lilv_node_free (revision);
            lilv_node_free (release);
        }"
       dazeduv_lv2_host_source "${dazeduv_lv2_host_source}")

# the copy lives elsewhere: its own headers by their module path
string(REGEX REPLACE "#include \"(juce_LV2[A-Za-z]+\\.h)\"" "#include <juce_audio_processors/format_types/\\1>"
       dazeduv_lv2_host_source "${dazeduv_lv2_host_source}")
file(WRITE "${dazeduv_lv2_host_dir}/juce_LV2PluginFormat_mended.cpp.in" "${dazeduv_lv2_host_source}")
configure_file("${dazeduv_lv2_host_dir}/juce_LV2PluginFormat_mended.cpp.in"
               "${dazeduv_lv2_host_dir}/juce_LV2PluginFormat_mended.cpp" COPYONLY)

file(READ "${dazeduv_processors_entry}" dazeduv_processors_source)
string(FIND "${dazeduv_processors_source}" "#include \"format_types/juce_LV2PluginFormat.cpp\"" dazeduv_found_at)
if(dazeduv_found_at EQUAL -1)
    message(FATAL_ERROR "${dazeduv_processors_entry} no longer includes format_types/juce_LV2PluginFormat.cpp; check the mend.")
endif()
string(REPLACE "#include \"format_types/juce_LV2PluginFormat.cpp\""
               "#include \"${dazeduv_lv2_host_dir}/juce_LV2PluginFormat_mended.cpp\""
               dazeduv_processors_source "${dazeduv_processors_source}")
string(REGEX REPLACE "#include \"([a-zA-Z_0-9]+/[^\"]+|juce_audio_processors\\.h)\"" "#include <juce_audio_processors/\\1>"
       dazeduv_processors_source "${dazeduv_processors_source}")
file(WRITE "${dazeduv_lv2_host_dir}/juce_audio_processors_mended.cpp.in" "${dazeduv_processors_source}")
configure_file("${dazeduv_lv2_host_dir}/juce_audio_processors_mended.cpp.in"
               "${dazeduv_lv2_host_dir}/juce_audio_processors_mended.cpp" COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${dazeduv_lv2_host_original}" "${dazeduv_processors_entry}")

include("${CMAKE_CURRENT_LIST_DIR}/CompileMendedCopy.cmake")
dazeduv_compile_mended_copy(juce_audio_processors "${dazeduv_processors_entry}" "${dazeduv_lv2_host_dir}/juce_audio_processors_mended.cpp")
set(DAZEDUV_MENDED_AUDIO_PROCESSORS "${dazeduv_lv2_host_dir}/juce_audio_processors_mended.cpp")
