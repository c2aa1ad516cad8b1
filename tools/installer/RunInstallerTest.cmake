# Builds the Windows installer from the staging folder and plays it as Windows users do,
# in a Wine prefix of its own: a silent install, checked file by file and in the
# registry; a render through the installed plug-in; an upgrade over it; installs and
# uninstalls refused while a "host" holds the plug-in or the standalone; a silent
# uninstall that leaves the user's own presets; then a fresh install after it, moved to
# another folder, and uninstalled to nothing.
#   cmake -DMAKENSIS=... -DWINE=... -DSTAGING=... -DWORK_DIR=... [-DVERSION=1.0.0]
#         [-DHOST_TOOL=<dazeduv-host.exe>] [-DFILE_HOLDER=<HoldFileOpen.exe>]
#         [-DWINESERVER=...] -P RunInstallerTest.cmake
# HOST_TOOL and FILE_HOLDER (tools/installer/HoldFileOpen.c) are Windows programs;
# without them their steps are skipped. Wine needs no display for the rest: the installer
# and the uninstaller show no window in silent mode.
cmake_minimum_required(VERSION 3.22)

foreach(required MAKENSIS WINE STAGING WORK_DIR)
    if(NOT ${required})
        message(FATAL_ERROR "pass -D${required}=...")
    endif()
endforeach()
if(NOT VERSION)
    set(VERSION 1.0.0)
endif()
if(NOT WINESERVER)
    get_filename_component(wine_dir "${WINE}" DIRECTORY)
    find_program(WINESERVER NAMES wineserver wineserver64 HINTS "${wine_dir}" /usr/lib/wine REQUIRED)
endif()

string(TIMESTAMP test_start "%s")
macro(step_done what)
    string(TIMESTAMP now "%s")
    math(EXPR elapsed "${now} - ${test_start}")
    message(STATUS "[${elapsed} s] ${what}")
endmacro()

# The prefix's user folders (Documents and the like) link to HOME: it is the test's own.
set(prefix "${WORK_DIR}/prefix")
set(wine_env "${CMAKE_COMMAND}" -E env --unset=XDG_CONFIG_HOME "HOME=${WORK_DIR}/home" "WINEPREFIX=${prefix}"
             WINEARCH=win64 WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=")

# a failed run before may have left programs running in its prefix
if(EXISTS "${prefix}")
    execute_process(COMMAND ${wine_env} "${WINESERVER}" -k TIMEOUT 60 OUTPUT_QUIET ERROR_QUIET)
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/home")

set(setup "${WORK_DIR}/Dazeduv-${VERSION}-setup.exe")
execute_process(COMMAND "${MAKENSIS}" -WX "-DVERSION=${VERSION}" "-DSTAGING=${STAGING}" "-DOUTFILE=${setup}"
                        "${CMAKE_CURRENT_LIST_DIR}/../../plugin/installer/Dazeduv.nsi"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT EXISTS "${setup}")
    message(FATAL_ERROR "makensis failed:\n${output}")
endif()
step_done("makensis built ${setup}")

# Runs a command in the prefix; RESULT and OUTPUT (stdout and stderr) go to the caller.
function(run_wine)
    execute_process(COMMAND ${wine_env} "${WINE}" ${ARGN}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 300)
    set(result "${result}" PARENT_SCOPE)
    set(output "${output}" PARENT_SCOPE)
endfunction()

# Waits until every process of the prefix has ended (an uninstaller run without _?= hands
# over to a copy of itself and returns at once) and the registry is saved.
function(wait_for_wine)
    execute_process(COMMAND ${wine_env} "${WINESERVER}" -w TIMEOUT 300 RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "wineserver -w: ${result}")
    endif()
endfunction()

# Runs a Windows program in the prefix and requires EXPECTED as its exit code.
function(run_windows_program expected what)
    run_wine(${ARGN})
    wait_for_wine()
    if(NOT "${result}" STREQUAL "${expected}")
        message(FATAL_ERROR "${what}: exit code ${result}, expected ${expected}\n${output}")
    endif()
endfunction()

run_wine(wineboot --init)
wait_for_wine()
if(NOT result EQUAL 0 OR NOT EXISTS "${prefix}/system.reg")
    message(FATAL_ERROR "wineboot could not make the prefix (${result}):\n${output}")
endif()
step_done("made the Wine prefix")

set(drive_c "${prefix}/drive_c")
set(bundle "${drive_c}/Program Files/Common Files/VST3/Dazeduv.vst3")
set(presets "${drive_c}/ProgramData/VST3 Presets/Vadorud/Dazeduv")
set(app_dir "${drive_c}/Program Files/Vadorud/Dazeduv")
set(shortcut_dir "${drive_c}/ProgramData/Microsoft/Windows/Start Menu/Programs/Vadorud")
set(win_app_dir [[C:\Program Files\Vadorud\Dazeduv]])
set(win_bundle [[C:\Program Files\Common Files\VST3\Dazeduv.vst3]])
set(win_bundle_binary "${win_bundle}\\Contents\\x86_64-win\\Dazeduv.vst3")
set(uninstall_key [[HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Dazeduv]])
set(product_key [[HKLM\Software\Vadorud\Dazeduv]])

string(REPLACE "/" "\\" win_setup "Z:${setup}")

# NSIS reads /D= and _?= only unquoted, while wine quotes each argument that holds a
# space: the folder goes in as words, which wine joins with single spaces.
function(nsis_folder_option out option folder)
    string(REPLACE " " ";" words "${option}${folder}")
    set(${out} "${words}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE staged_bundle_files LIST_DIRECTORIES false RELATIVE "${STAGING}/Dazeduv.vst3" "${STAGING}/Dazeduv.vst3/*")
file(GLOB factory_presets LIST_DIRECTORIES false RELATIVE "${STAGING}/presets" "${STAGING}/presets/*.vstpreset")
list(LENGTH factory_presets factory_count)
if(factory_count EQUAL 0 OR NOT "Contents/x86_64-win/Dazeduv.vst3" IN_LIST staged_bundle_files)
    message(FATAL_ERROR "${STAGING} holds no bundle binary or no factory presets")
endif()

function(require_same staged installed)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${staged}" "${installed}" RESULT_VARIABLE differ)
    if(differ)
        message(FATAL_ERROR "${installed} is not the staged ${staged}")
    endif()
endfunction()

# Everything the installer puts in place, at APP_DIR.
function(check_installed app_dir)
    file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${bundle}" "${bundle}/*")
    if(NOT installed STREQUAL staged_bundle_files)
        message(FATAL_ERROR "the installed bundle holds\n  ${installed}\nnot the staged\n  ${staged_bundle_files}")
    endif()
    require_same("${STAGING}/Dazeduv.vst3/Contents/x86_64-win/Dazeduv.vst3" "${bundle}/Contents/x86_64-win/Dazeduv.vst3")
    foreach(preset IN LISTS factory_presets)
        require_same("${STAGING}/presets/${preset}" "${presets}/${preset}")
    endforeach()
    require_same("${STAGING}/Dazeduv.exe" "${app_dir}/Dazeduv.exe")
    foreach(expected "${app_dir}/Uninstall.exe" "${shortcut_dir}/Dazeduv.lnk")
        if(NOT EXISTS "${expected}")
            message(FATAL_ERROR "${expected} is missing")
        endif()
    endforeach()
endfunction()

# The uninstall entry and the remembered folder, with WIN_APP_DIR as the install folder.
function(check_registered win_app_dir)
    set(uninstaller "${win_app_dir}\\Uninstall.exe")
    set(expected_values
        "DisplayName    REG_SZ    Dazeduv"
        "DisplayVersion    REG_SZ    ${VERSION}"
        "Publisher    REG_SZ    Vadorud"
        "InstallLocation    REG_SZ    ${win_app_dir}"
        "UninstallString    REG_SZ    \"${uninstaller}\""
        "QuietUninstallString    REG_SZ    \"${uninstaller}\" /S"
        "NoModify    REG_DWORD    0x1"
        "NoRepair    REG_DWORD    0x1"
        "DisplayIcon    REG_SZ    ${win_app_dir}\\Dazeduv.exe,0")
    run_wine(reg query "${uninstall_key}" /reg:64)
    string(REPLACE "\r" "" output "${output}")
    foreach(value IN LISTS expected_values)
        string(FIND "${output}" "\n    ${value}\n" found)
        if(NOT result EQUAL 0 OR found EQUAL -1)
            message(FATAL_ERROR "the uninstall entry has no \"${value}\":\n${output}")
        endif()
    endforeach()
    if(NOT output MATCHES "\n    EstimatedSize    REG_DWORD    0x[1-9a-f][0-9a-f]*\n")
        message(FATAL_ERROR "the uninstall entry has no estimated size:\n${output}")
    endif()
    run_wine(reg query "${product_key}" /v InstallDir /reg:64)
    string(REPLACE "\r" "" output "${output}")
    string(FIND "${output}" "\n    InstallDir    REG_SZ    ${win_app_dir}\n" found)
    if(NOT result EQUAL 0 OR found EQUAL -1)
        message(FATAL_ERROR "the install folder is not remembered:\n${output}")
    endif()
endfunction()

# Nothing the installer put in place is left, APP_DIR and its vendor folder included.
function(check_removed app_dir)
    foreach(gone "${bundle}" "${app_dir}" "${drive_c}/Program Files/Vadorud" "${shortcut_dir}")
        if(EXISTS "${gone}")
            message(FATAL_ERROR "${gone} is still there after the uninstall")
        endif()
    endforeach()
    foreach(preset IN LISTS factory_presets)
        if(EXISTS "${presets}/${preset}")
            message(FATAL_ERROR "the factory preset ${preset} is still there after the uninstall")
        endif()
    endforeach()
    foreach(key "${uninstall_key}" "${product_key}")
        run_wine(reg query "${key}" /reg:64)
        if(result EQUAL 0)
            message(FATAL_ERROR "${key} is still in the registry after the uninstall:\n${output}")
        endif()
    endforeach()
endfunction()

# a fresh install, where Windows users and their hosts expect each part
run_windows_program(0 "the silent install" "${setup}" /S)
check_installed("${app_dir}")
check_registered("${win_app_dir}")
step_done("the silent install put ${factory_count} factory presets and every file in place, and registered it")

if(HOST_TOOL)
    run_wine("${HOST_TOOL}" --plugin "${win_bundle}" --seconds 0.5 --output [[C:\dazeduv-render.wav]])
    if(NOT result EQUAL 0 OR NOT output MATCHES "out left" OR NOT EXISTS "${drive_c}/dazeduv-render.wav")
        message(FATAL_ERROR "the host tool could not render through the installed plug-in (${result}):\n${output}")
    endif()
    step_done("the host tool rendered through the installed plug-in")
else()
    message(STATUS "no HOST_TOOL given: the render through the installed plug-in is skipped")
endif()

# The user's own presets: the plug-in's in the application data, and one a host saved
# beside the factory presets.
file(GLOB user_names RELATIVE "${drive_c}/users" "${drive_c}/users/*")
list(REMOVE_ITEM user_names Public)
list(GET user_names 0 user_name)
set(host_saved_preset "${presets}/Saved In A Host.vstpreset")
set(user_presets "${drive_c}/users/${user_name}/AppData/Roaming/Vadorud/Dazeduv/Presets/User/Mine.zere"
                 "${host_saved_preset}")
foreach(user_preset IN LISTS user_presets)
    file(WRITE "${user_preset}" "the user's own\n")
endforeach()
function(check_user_presets_kept when)
    foreach(user_preset IN LISTS user_presets)
        if(NOT EXISTS "${user_preset}")
            message(FATAL_ERROR "${when} removed the user's ${user_preset}")
        endif()
    endforeach()
endfunction()

# An upgrade over an earlier version: the bundle holds a file this version no longer
# has, and the earlier install listed a factory preset this version no longer ships.
set(stale "${bundle}/Contents/x86_64-win/left-by-an-earlier-version.dll")
file(WRITE "${stale}" "")
file(WRITE "${presets}/Retired Factory Preset.vstpreset" "")
run_wine(reg add "${product_key}\\FactoryPresets" /v "Retired Factory Preset.vstpreset" /f /reg:64)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "reg add: ${output}")
endif()
run_windows_program(0 "the silent upgrade" "${setup}" /S)
foreach(stale_file "${stale}" "${presets}/Retired Factory Preset.vstpreset")
    if(EXISTS "${stale_file}")
        message(FATAL_ERROR "the upgrade left ${stale_file} behind")
    endif()
endforeach()
check_installed("${app_dir}")
check_registered("${win_app_dir}")
check_user_presets_kept("the upgrade")
step_done("the upgrade replaced the bundle whole, dropped the retired factory preset and kept the user's")

# A host holding the plug-in, or the standalone running, stops Setup and the uninstaller
# before they change anything, with exit code 2 in silent mode.
if(FILE_HOLDER)
    nsis_folder_option(in_place "_?=" "${win_app_dir}")
    # a file in the bundle that replacing or removing the bundle would take away
    set(untouched "${bundle}/untouched.txt")
    foreach(held "${win_bundle_binary}" "${win_app_dir}\\Dazeduv.exe")
        foreach(program "Setup;${win_setup};/S" "the uninstaller;${win_app_dir}\\Uninstall.exe;/S;${in_place}")
            list(POP_FRONT program what)
            file(WRITE "${untouched}" "")
            run_windows_program(2 "${what} while ${held} was in use" "${FILE_HOLDER}" "${held}" ${program})
            if(NOT EXISTS "${untouched}")
                message(FATAL_ERROR "${what} changed the bundle before it stopped on ${held} in use")
            endif()
            file(REMOVE "${untouched}")
        endforeach()
        check_installed("${app_dir}")
    endforeach()
    check_registered("${win_app_dir}")
    check_user_presets_kept("a refused run")
    step_done("Setup and the uninstaller refused to run while the plug-in or the standalone was in use")
else()
    message(STATUS "no FILE_HOLDER given: the runs refused while files are in use are skipped")
endif()

run_windows_program(0 "the silent uninstall" "${win_app_dir}\\Uninstall.exe" /S)
check_removed("${app_dir}")
check_user_presets_kept("the uninstall")
step_done("the silent uninstall removed every installed file and the registry entries, and kept the user's presets")

# Installed again after the uninstall, then moved to another folder by a second install:
# the first folder goes, and the uninstall from the second leaves the shared preset
# folders too once no preset of the user's is in them.
file(REMOVE "${host_saved_preset}")
list(REMOVE_ITEM user_presets "${host_saved_preset}")
run_windows_program(0 "the install after the uninstall" "${setup}" /S)
check_installed("${app_dir}")
set(moved_app_dir "${drive_c}/Audio Tools/Dazeduv")
set(win_moved_app_dir [[C:\Audio Tools\Dazeduv]])
nsis_folder_option(moved "/D=" "${win_moved_app_dir}")
run_windows_program(0 "the install into another folder" "${setup}" /S ${moved})
if(EXISTS "${drive_c}/Program Files/Vadorud")
    message(FATAL_ERROR "the install into another folder left the first one behind")
endif()
check_installed("${moved_app_dir}")
check_registered("${win_moved_app_dir}")
run_windows_program(0 "the uninstall from the other folder" "${win_moved_app_dir}\\Uninstall.exe" /S)
check_removed("${moved_app_dir}")
if(EXISTS "${drive_c}/ProgramData/VST3 Presets/Vadorud")
    message(FATAL_ERROR "the uninstall left the empty preset folders behind")
endif()
check_user_presets_kept("the second uninstall")
step_done("installed again, moved to another folder and uninstalled to nothing")

# a passing run leaves no prefix (some 700 MB) behind; a failing one keeps it to look into
wait_for_wine()
file(REMOVE_RECURSE "${prefix}")
