# Runs the factory-preset generator on the table into a fresh folder and compares what
# it writes with the committed folder: the same files, byte for byte, and no others.
file(REMOVE_RECURSE "${OUTPUT}")
execute_process(COMMAND "${GENERATOR}" "${TABLE}" "${OUTPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the generator failed: ${result}")
endif()

file(GLOB generated RELATIVE "${OUTPUT}" "${OUTPUT}/*.zere")
file(GLOB committed RELATIVE "${COMMITTED}" "${COMMITTED}/*.zere")
list(SORT generated)
list(SORT committed)
if(NOT generated STREQUAL committed)
    message(FATAL_ERROR "${COMMITTED} holds [${committed}] but the table makes [${generated}]; regenerate and commit it")
endif()

foreach(name IN LISTS generated)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}/${name}" "${COMMITTED}/${name}" RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        message(FATAL_ERROR "${COMMITTED}/${name} is not what the generator writes; regenerate and commit it")
    endif()
endforeach()
