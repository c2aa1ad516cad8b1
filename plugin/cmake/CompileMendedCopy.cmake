# A JUCE plug-in-format target compiles its wrapper through one entry source; this makes
# it compile the mended copy instead, and stops configuring when the entry is not there.
function(dazeduv_compile_mended_copy target entry copy)
    get_target_property(sources ${target} INTERFACE_SOURCES)
    list(FIND sources "${entry}" entry_index)

    if(entry_index EQUAL -1)
        message(FATAL_ERROR "${target} does not compile ${entry}")
    endif()

    list(REMOVE_AT sources ${entry_index})
    list(APPEND sources "${copy}")
    set_target_properties(${target} PROPERTIES INTERFACE_SOURCES "${sources}")
endfunction()
