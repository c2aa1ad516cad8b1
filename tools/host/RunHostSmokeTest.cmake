# Runs dazeduv-host once in an empty WORK_DIR with the arguments after "--" and
# checks how it ended:
#   EXPECT_SUCCESS   ON: exit 0 and STDOUT_REGEX on stdout
#                    OFF: a non-zero exit, exactly one stderr line matching
#                    STDERR_REGEX, and no file left in WORK_DIR (no half-written output)
#   OUTPUT_CHANNELS, DRY_CHANNELS   channel counts of dazeduv-out.wav and its dry twin
#   EMULATOR         what runs the tool, when it is built for another system (Wine)

set(tool_args)
set(after_separator OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
    if(after_separator)
        # cmake itself acts on a few options even after "--" (--list-presets among
        # them), so those are passed as "@@name" and turned back into "--name" here
        string(REGEX REPLACE "^@@" "--" tool_arg "${CMAKE_ARGV${i}}")
        list(APPEND tool_args "${tool_arg}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
        set(after_separator ON)
    endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# The plug-in keeps its preset folders in the home folder; each run gets its own.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "HOME=${WORK_DIR}/home" ${EMULATOR} "${TOOL}" ${tool_args}
    WORKING_DIRECTORY "${WORK_DIR}"
    RESULT_VARIABLE exit_code
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    TIMEOUT 120)

message(STATUS "exit: ${exit_code}\nstdout:\n${out}\nstderr:\n${err}")

if(NOT exit_code MATCHES "^[0-9]+$")
    message(FATAL_ERROR "the tool did not exit normally: ${exit_code}")
endif()

file(GLOB_RECURSE left_behind LIST_DIRECTORIES false RELATIVE "${WORK_DIR}" "${WORK_DIR}/*")
# Under a display the desktop's settings service may drop a cache file into the home
# folder a moment after the tool started; caches are nobody's results.
list(FILTER left_behind EXCLUDE REGEX "^home/\\.cache/")

if(NOT EXPECT_SUCCESS)
    if(exit_code EQUAL 0)
        message(FATAL_ERROR "expected a failure, got exit code 0")
    endif()
    string(REGEX REPLACE "\n$" "" err_line "${err}")
    if(err_line MATCHES "\n" OR NOT err_line MATCHES "^dazeduv-host: ")
        message(FATAL_ERROR "expected one line starting 'dazeduv-host: ' on stderr")
    endif()
    if(NOT err_line MATCHES "${STDERR_REGEX}")
        message(FATAL_ERROR "stderr does not match '${STDERR_REGEX}'")
    endif()
    if(left_behind)
        message(FATAL_ERROR "a failed run left files behind: ${left_behind}")
    endif()
    return()
endif()

if(NOT exit_code EQUAL 0)
    message(FATAL_ERROR "expected success, got exit code ${exit_code}")
endif()
string(REPLACE "\n" " " out_flat "${out}")
if(NOT out_flat MATCHES "${STDOUT_REGEX}")
    message(FATAL_ERROR "stdout does not match '${STDOUT_REGEX}'")
endif()

# Reads the channel count and bit depth from the fmt chunk, wherever it sits.
function(check_wav name channels)
    set(path "${WORK_DIR}/${name}")
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "${name} was not written")
    endif()
    file(READ "${path}" header LIMIT 512 HEX)
    string(FIND "${header}" "666d7420" fmt_at) # "fmt "
    if(fmt_at LESS 0)
        message(FATAL_ERROR "${name} has no fmt chunk")
    endif()
    math(EXPR channels_at "${fmt_at} + 20")
    math(EXPR bits_at "${fmt_at} + 44")
    string(SUBSTRING "${header}" ${channels_at} 2 channels_hex)
    string(SUBSTRING "${header}" ${bits_at} 2 bits_hex)
    math(EXPR found_channels "0x${channels_hex}")
    math(EXPR found_bits "0x${bits_hex}")
    if(NOT found_channels EQUAL channels OR NOT found_bits EQUAL 24)
        message(FATAL_ERROR "${name}: ${found_channels} channels at ${found_bits} bits, expected ${channels} at 24")
    endif()
endfunction()

if(DEFINED OUTPUT_CHANNELS)
    check_wav(dazeduv-out.wav ${OUTPUT_CHANNELS})
    check_wav(dazeduv-out-dry.wav ${DRY_CHANNELS})
    list(LENGTH left_behind file_count)
    if(NOT file_count EQUAL 2)
        message(FATAL_ERROR "expected just the two WAVs, found: ${left_behind}")
    endif()
endif()
