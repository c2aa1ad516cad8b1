# The Windows build against the Linux build, as a user moving between the two meets them:
# the same input through each one's VST3 bundle, with the same settings, must come out the
# same to TOLERANCE of full scale, sample by sample (the default preset, every factory
# preset, each quality, at 44.1 and 96 kHz, in blocks whose size changes every block); a
# session state saved by either must restore in the other to the same values and sound;
# and a .zere preset written by either must load in the other.
#   cmake -DLINUX_HOST=... -DLINUX_BUNDLE=... -DCOMPARE=<dazeduv-compare-renders>
#         -DWINDOWS_HOST=... -DWINDOWS_BUNDLE=... -DWINDOWS_PRESET_WRITER=<dazeduv-make-factory-presets.exe>
#         -DEMULATOR=... -DTABLE=... -DCOMMITTED_PRESETS=... -DWORK_DIR=... [-DTOLERANCE=1e-5]
#         [-DWINE_PREFIX=...] -P RunCrossSystemCheck.cmake
# The Windows programs run in a Wine prefix of their own (WINE_PREFIX, made on first use):
# the tree's test programs move the user folders of the prefix they run in, and a render
# here must not meet its user presets moved away halfway through.
# The Linux tree is the main build's; it must be built first.

foreach(required LINUX_HOST LINUX_BUNDLE COMPARE WINDOWS_HOST WINDOWS_BUNDLE WINDOWS_PRESET_WRITER EMULATOR TABLE
                 COMMITTED_PRESETS WORK_DIR)
    if(NOT ${required})
        message(FATAL_ERROR "pass -D${required}=...")
    endif()
endforeach()
foreach(native LINUX_HOST COMPARE)
    if(NOT EXISTS "${${native}}")
        message(FATAL_ERROR "${${native}} is not there: build the Linux tree (scripts/configure.sh) before this one")
    endif()
endforeach()
if(WINE_PREFIX)
    set(EMULATOR "${CMAKE_COMMAND}" -E env "WINEPREFIX=${WINE_PREFIX}" ${EMULATOR})
endif()
if(NOT TOLERANCE)
    set(TOLERANCE 1e-5)
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/home")
set(failures 0)

# Runs a host tool; its report in the variable named by the first argument.
function(host report_variable system)
    if(system STREQUAL "linux")
        set(command "${LINUX_HOST}" --plugin "${LINUX_BUNDLE}")
    else()
        set(command ${EMULATOR} "${WINDOWS_HOST}" --plugin "${WINDOWS_BUNDLE}")
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "HOME=${WORK_DIR}/home" ${command} ${ARGN}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error TIMEOUT 300)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the ${system} host tool failed (${ARGN}), with ${result}:\n${output}${error}")
    endif()
    set(${report_variable} "${output}" PARENT_SCOPE)
endfunction()

function(expect_same what a b)
    execute_process(COMMAND "${COMPARE}" "${a}" "${b}" "${TOLERANCE}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
    string(STRIP "${output}${error}" said)
    if(result EQUAL 0)
        message(STATUS "same: ${what}: ${said}")
    else()
        message(STATUS "DIFFERENT: ${what}: ${said}")
        math(EXPR count "${failures} + 1")
        set(failures ${count} PARENT_SCOPE)
    endif()
endfunction()

# the same input for both: the demo signal as the Linux tool writes it
foreach(rate 44100 96000)
    host(ignored linux --rate ${rate} --seconds 3 --output "${WORK_DIR}/demo-${rate}-processed.wav" --dry "${WORK_DIR}/in-${rate}.wav")
endforeach()

# Renders one case on both systems and compares them.
function(render_both name rate)
    foreach(system linux windows)
        host(ignored ${system} --input "${WORK_DIR}/in-${rate}.wav" --block random --output "${WORK_DIR}/${name}-${system}.wav" ${ARGN})
    endforeach()
    expect_same("${name}" "${WORK_DIR}/${name}-linux.wav" "${WORK_DIR}/${name}-windows.wav")
    set(failures ${failures} PARENT_SCOPE)
endfunction()

foreach(rate 44100 96000)
    render_both(default-${rate} ${rate})
    render_both(high-${rate} ${rate} --set quality=High)
    render_both(ultra-${rate} ${rate} --set quality=Ultra)
endforeach()

file(GLOB committed RELATIVE "${COMMITTED_PRESETS}" "${COMMITTED_PRESETS}/*.zere")
list(SORT committed)
foreach(file IN LISTS committed)
    get_filename_component(preset "${file}" NAME_WE)
    string(REPLACE " " "-" name "${preset}")
    render_both(preset-${name} 44100 --preset-name "${preset}")
endforeach()

# A session saved by either system, restored by the other: the same values, the same sound.
set(settings --set control_drive=85 --set flavour_reverb_tail=4.0s --set flavour_delay_blend=60 --set thicken_width=40
             --set control_drive_type=Mode3 --set mix=80)
foreach(saver linux windows)
    if(saver STREQUAL "linux")
        set(loader windows)
    else()
        set(loader linux)
    endif()
    set(state "${WORK_DIR}/saved-by-${saver}.state")
    host(ignored ${saver} --input "${WORK_DIR}/in-44100.wav" --output "${WORK_DIR}/ignored.wav" ${settings} --save-state "${state}")
    foreach(system linux windows)
        host(report_${system} ${system} --input "${WORK_DIR}/in-44100.wav" --block random --load-state "${state}"
             --output "${WORK_DIR}/state-${saver}-in-${system}.wav")
        string(REGEX MATCHALL "\nvalue: +[^\n]+" values_${system} "${report_${system}}")
    endforeach()
    if(NOT values_linux STREQUAL values_windows OR NOT values_linux)
        message(STATUS "DIFFERENT: the state saved by ${saver} restores other values:\n${values_linux}\nagainst\n${values_windows}")
        math(EXPR failures "${failures} + 1")
    else()
        list(LENGTH values_linux restored)
        message(STATUS "same: the state saved by ${saver} restores the same ${restored} values on both")
    endif()
    expect_same("the state saved by ${saver}, rendered by both" "${WORK_DIR}/state-${saver}-in-linux.wav"
                "${WORK_DIR}/state-${saver}-in-windows.wav")
endforeach()

# .zere files written on Windows (the factory presets from their table) against those
# written on Linux (the committed ones): the same bytes, and each system loads the other's.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "HOME=${WORK_DIR}/home" ${EMULATOR} "${WINDOWS_PRESET_WRITER}" "${TABLE}"
                        "${WORK_DIR}/written-on-windows"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 300)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the Windows preset writer failed:\n${output}")
endif()
foreach(file IN LISTS committed)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${COMMITTED_PRESETS}/${file}" "${WORK_DIR}/written-on-windows/${file}"
                    RESULT_VARIABLE different)
    if(different)
        message(STATUS "DIFFERENT: ${file} written on Windows differs from the one written on Linux")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
list(GET committed 1 sample_preset)
host(ignored linux --input "${WORK_DIR}/in-44100.wav" --preset "${WORK_DIR}/written-on-windows/${sample_preset}"
     --output "${WORK_DIR}/windows-zere-in-linux.wav")
host(ignored windows --input "${WORK_DIR}/in-44100.wav" --preset "${COMMITTED_PRESETS}/${sample_preset}"
     --output "${WORK_DIR}/linux-zere-in-windows.wav")
expect_same("${sample_preset} written on each, loaded by the other" "${WORK_DIR}/windows-zere-in-linux.wav"
            "${WORK_DIR}/linux-zere-in-windows.wav")

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} case(s) differ between the Linux and the Windows build")
endif()
message(STATUS "the Linux and the Windows build agree within ${TOLERANCE}")
