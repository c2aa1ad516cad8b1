# Builds the Debian package as a newcomer does on a fresh clone: the main command
# (scripts/run-demo.sh), then scripts/package.sh, in a build tree of their own that nothing
# else has built. Unpacks the package into a folder of its own (as dpkg would install it,
# without installing) and loads the unpacked VST3 and LV2 bundles with the unpacked host
# tool; the AppStream metadata and the desktop entry must validate without error or
# warning, and lintian must report neither error nor warning.
#   cmake -DSOURCE_DIR=... -DTREE_DIR=... -DWORK_DIR=... -P RunPackageTest.cmake
# The scripts install into a home folder of the test's own; the compiler cache stays the
# user's, and the tree lies beside the others (TREE_DIR), where it shares their cache
# entries: it costs little more than its linking.
file(REMOVE_RECURSE "${WORK_DIR}" "${TREE_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/home")

set(cache_dir "$ENV{CCACHE_DIR}")
if(NOT cache_dir)
    execute_process(COMMAND ccache --get-config cache_dir OUTPUT_VARIABLE cache_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
set(newcomer ${CMAKE_COMMAND} -E env "HOME=${WORK_DIR}/home" "CCACHE_DIR=${cache_dir}"
             "BUILD_DIR=${TREE_DIR}" "OUT_DIR=${WORK_DIR}/out")

execute_process(COMMAND ${newcomer} bash "${SOURCE_DIR}/scripts/run-demo.sh" --seconds 0.5
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the main command failed in a fresh tree:\n${output}")
endif()
message(STATUS "the main command built a fresh tree and rendered the demo")

execute_process(COMMAND ${newcomer} bash "${SOURCE_DIR}/scripts/package.sh"
                RESULT_VARIABLE result OUTPUT_VARIABLE package ERROR_VARIABLE output OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT result EQUAL 0 OR NOT EXISTS "${package}")
    message(FATAL_ERROR "the package script failed after the main command:\n${output}")
endif()
message(STATUS "the package script made ${package}")

execute_process(COMMAND dpkg-deb -x "${package}" "${WORK_DIR}/root" RESULT_VARIABLE result ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -x failed: ${output}")
endif()

set(root "${WORK_DIR}/root")
foreach(expected usr/bin/dazeduv usr/bin/dazeduv-host usr/lib/vst3/Dazeduv.vst3/Contents/x86_64-linux/Dazeduv.so
                 usr/lib/lv2/Dazeduv.lv2/manifest.ttl usr/lib/lv2/Dazeduv.lv2/libDazeduv.so
                 usr/share/applications/com.vadorud.dazeduv.desktop usr/share/icons/hicolor/256x256/apps/dazeduv.png
                 usr/share/metainfo/com.vadorud.dazeduv.metainfo.xml
                 usr/share/man/man1/dazeduv.1.gz usr/share/man/man1/dazeduv-host.1.gz
                 usr/share/doc/dazeduv/copyright usr/share/doc/dazeduv/changelog.gz)
    if(NOT EXISTS "${root}/${expected}")
        message(FATAL_ERROR "the package has no /${expected}")
    endif()
endforeach()

foreach(bundle usr/lib/vst3/Dazeduv.vst3 usr/lib/lv2/Dazeduv.lv2)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "HOME=${WORK_DIR}/home"
                            "${root}/usr/bin/dazeduv-host" --plugin "${root}/${bundle}" --list
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
    if(NOT result EQUAL 0 OR NOT output MATCHES "manufacturer: +Vadorud.*parameters: +32")
        message(FATAL_ERROR "the unpacked host tool could not list /${bundle}:\n${output}${error}")
    endif()

    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "HOME=${WORK_DIR}/home"
                            "${root}/usr/bin/dazeduv-host" --plugin "${root}/${bundle}" --seconds 0.5
                            --output "${WORK_DIR}/render.wav"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
    if(NOT result EQUAL 0 OR NOT output MATCHES "out left")
        message(FATAL_ERROR "the unpacked host tool could not render through /${bundle}:\n${output}${error}")
    endif()
    message(STATUS "loaded and rendered /${bundle}")
endforeach()

# the packaged application starts (its command line answers without a display)
string(REGEX MATCH "dazeduv_([^_]+)_amd64" ignored "${package}")
execute_process(COMMAND "${root}/usr/bin/dazeduv" --version RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
if(NOT result EQUAL 0 OR NOT output STREQUAL "dazeduv ${CMAKE_MATCH_1}\n")
    message(FATAL_ERROR "the unpacked application does not run: ${output}${error}")
endif()

# validate-tree rather than validate on the file alone: it also checks that the launchable
# names a desktop entry the package really installs. Pedantic notes (P:) and infos (I:)
# are printed but do not fail.
execute_process(COMMAND appstreamcli validate-tree --no-net --pedantic "${root}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message(STATUS "appstreamcli validate-tree:\n${output}")
if(NOT result EQUAL 0 OR output MATCHES "(^|\n) *[EW]: ")
    message(FATAL_ERROR "the AppStream metadata does not validate")
endif()

execute_process(COMMAND desktop-file-validate "${root}/usr/share/applications/com.vadorud.dazeduv.desktop"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message(STATUS "desktop-file-validate:\n${output}")
if(NOT result EQUAL 0 OR output MATCHES "(error|warning): ")
    message(FATAL_ERROR "the desktop entry does not validate")
endif()

execute_process(COMMAND lintian --allow-root "${package}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message(STATUS "lintian:\n${output}")
if(NOT result EQUAL 0 OR output MATCHES "(^|\n)[EW]: ")
    message(FATAL_ERROR "lintian reports errors or warnings")
endif()
