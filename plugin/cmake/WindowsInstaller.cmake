# The Windows installer, Dazeduv-<version>-setup.exe (plugin/installer/Dazeduv.nsi), made
# with NSIS from a staging folder: the VST3 bundle, the factory presets as .vstpreset
# files and the standalone application, their binaries stripped. Built by the target
# dazeduv_installer into the tree's folder "installer"; the test plays it under Wine.

find_program(DAZEDUV_MAKENSIS makensis REQUIRED)
find_program(DAZEDUV_WINDOWS_STRIP x86_64-w64-mingw32-strip REQUIRED)

set(dazeduv_installer_dir "${CMAKE_BINARY_DIR}/installer")
set(dazeduv_staging "${dazeduv_installer_dir}/staging")
set(dazeduv_setup "${dazeduv_installer_dir}/Dazeduv-${PROJECT_VERSION}-setup.exe")
set(dazeduv_windows_artefacts "${CMAKE_BINARY_DIR}/plugin/Dazeduv_artefacts/$<CONFIG>")

add_custom_command(OUTPUT "${dazeduv_staging}/.staged"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${dazeduv_staging}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dazeduv_staging}/presets"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${dazeduv_windows_artefacts}/VST3/Dazeduv.vst3" "${dazeduv_staging}/Dazeduv.vst3"
    COMMAND ${CMAKE_COMMAND} -E copy "${dazeduv_windows_artefacts}/Standalone/Dazeduv.exe" "${dazeduv_staging}/Dazeduv.exe"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${DAZEDUV_VST3_PRESETS_DIR}" "${dazeduv_staging}/presets"
    COMMAND "${DAZEDUV_WINDOWS_STRIP}" --strip-unneeded "${dazeduv_staging}/Dazeduv.vst3/Contents/x86_64-win/Dazeduv.vst3"
                                                       "${dazeduv_staging}/Dazeduv.exe"
    COMMAND ${CMAKE_COMMAND} -E touch "${dazeduv_staging}/.staged"
    DEPENDS Dazeduv_VST3 Dazeduv_Standalone dazeduv_host_presets
    COMMENT "Staging the files the installer holds")

file(GLOB dazeduv_installer_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/plugin/installer/*")
add_custom_command(OUTPUT "${dazeduv_setup}"
    COMMAND "${DAZEDUV_MAKENSIS}" -WX -V2 "-DVERSION=${PROJECT_VERSION}" "-DSTAGING=${dazeduv_staging}"
            "-DOUTFILE=${dazeduv_setup}" "${PROJECT_SOURCE_DIR}/plugin/installer/Dazeduv.nsi"
    DEPENDS "${dazeduv_staging}/.staged" ${dazeduv_installer_sources}
    COMMENT "Making the installer")
add_custom_target(dazeduv_installer ALL DEPENDS "${dazeduv_setup}")

# A program that holds a file open, as a host holds a loaded plug-in, for the test.
add_executable(dazeduv-hold-file-open "${PROJECT_SOURCE_DIR}/tools/installer/HoldFileOpen.c")

find_program(DAZEDUV_WINE wine REQUIRED)
add_test(NAME dazeduv_windows_installer
    COMMAND ${CMAKE_COMMAND} -DMAKENSIS=${DAZEDUV_MAKENSIS} -DWINE=${DAZEDUV_WINE} -DSTAGING=${dazeduv_staging}
            -DVERSION=${PROJECT_VERSION} -DWORK_DIR=${dazeduv_installer_dir}/test
            -DHOST_TOOL=$<TARGET_FILE:dazeduv-host> -DFILE_HOLDER=$<TARGET_FILE:dazeduv-hold-file-open>
            -P ${PROJECT_SOURCE_DIR}/tools/installer/RunInstallerTest.cmake)
set_tests_properties(dazeduv_windows_installer PROPERTIES TIMEOUT 900)
