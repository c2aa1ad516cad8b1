# The Debian package: the VST3 and LV2 bundles where Linux hosts look for system-wide
# plug-ins, the standalone application and the host tool on the path, a desktop entry
# with its icon and AppStream metadata, and the copyright file. Built by
# scripts/package.sh through CPack; the shared-library dependencies are computed by
# dpkg-shlibdeps.

set(dazeduv_artefacts "${CMAKE_CURRENT_BINARY_DIR}/Dazeduv_artefacts/$<CONFIG>")
set(dazeduv_packaging "${CMAKE_CURRENT_SOURCE_DIR}/resources/packaging")

install(DIRECTORY "${dazeduv_artefacts}/VST3/Dazeduv.vst3" DESTINATION lib/vst3 COMPONENT plugin
        USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${dazeduv_artefacts}/LV2/Dazeduv.lv2" DESTINATION lib/lv2 COMPONENT plugin
        USE_SOURCE_PERMISSIONS)
# the factory presets where VST3 hosts look for a plug-in's presets (the LV2 bundle lists its own)
install(DIRECTORY "${CMAKE_BINARY_DIR}/host-presets/vst3/" DESTINATION share/vst3/presets/Vadorud/Dazeduv COMPONENT plugin
        FILES_MATCHING PATTERN "*.vstpreset")
install(PROGRAMS "${dazeduv_artefacts}/Standalone/Dazeduv" DESTINATION bin RENAME dazeduv COMPONENT plugin)
# named after the AppStream id, which software centres use to match the entry to its metadata
install(FILES "${dazeduv_packaging}/com.vadorud.dazeduv.desktop" DESTINATION share/applications COMPONENT plugin)
install(FILES "${dazeduv_packaging}/com.vadorud.dazeduv.metainfo.xml" DESTINATION share/metainfo COMPONENT plugin)
install(FILES "${dazeduv_packaging}/dazeduv.png" DESTINATION share/icons/hicolor/256x256/apps COMPONENT plugin)
install(FILES "${dazeduv_packaging}/copyright" DESTINATION share/doc/dazeduv COMPONENT plugin)

# Debian wants the changelog compressed, reproducibly (no name or time in the header).
find_program(DAZEDUV_GZIP gzip REQUIRED)
set(dazeduv_changelog_gz "${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz")
file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/packaging")
execute_process(COMMAND "${DAZEDUV_GZIP}" -9 -n -c "${dazeduv_packaging}/changelog"
                OUTPUT_FILE "${dazeduv_changelog_gz}" COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${dazeduv_packaging}/changelog")
install(FILES "${dazeduv_changelog_gz}" DESTINATION share/doc/dazeduv COMPONENT plugin)

# CPack strips only what install(TARGETS) installs; the bundles and the application are
# copied as files, so they are stripped here (their exported entry points stay), with
# the compilers' notes, which no one needs at run time.
find_program(DAZEDUV_STRIP NAMES strip REQUIRED)
install(CODE "
    set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    foreach(binary bin/dazeduv lib/vst3/Dazeduv.vst3/Contents/x86_64-linux/Dazeduv.so lib/lv2/Dazeduv.lv2/libDazeduv.so)
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${DAZEDUV_STRIP}\" --strip-unneeded --remove-section=.comment \"\${root}/\${binary}\"
                            COMMAND_ERROR_IS_FATAL ANY)
        endif()
    endforeach()
" COMPONENT plugin)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dazeduv)
set(CPACK_PACKAGE_VENDOR "Vadorud")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "distortion-centred audio effect plug-in (VST3, LV2, standalone)")
set(CPACK_PACKAGE_DESCRIPTION "Dazeduv runs a stereo or mono signal through a distortion-centred chain:
band-split drive with trims, cuts and compression, a parallel widening and
diffusion branch, and generated reverb tails, tempo-synced delay, ducking and
tilt. It adds no latency. This package holds the VST3 and LV2 plug-ins, a
standalone application and a command-line host that renders audio through them.")
set(CPACK_PACKAGE_CONTACT "Vadorud <support@vadorud.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.vadorud.com")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The standalone loads the JACK library when it looks for a JACK server; without it,
# it offers ALSA alone.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack-0.125")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2 | pipewire-jack")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEB_COMPONENT_INSTALL OFF)
include(CPack)
