# A mend to JUCE 7.0.5's JPEG loader for Windows builds, made in a copy of the graphics
# module's source. JUCE's own files are never changed.
#
# The JPEG loader does not compile against the system's libjpeg on Windows: it includes
# the library's header inside a namespace of its own and names the library's boolean type
# through that namespace, but on Windows libjpeg leaves the type out once windows.h has
# declared it (in rpcndr.h, as the same unsigned char), so the namespace has none. In this
# copy the namespace takes the system's boolean before the library's header is read.

get_target_property(dazeduv_juce_modules juce::juce_graphics INTERFACE_JUCE_MODULE_PATH)
set(dazeduv_graphics_entry "${dazeduv_juce_modules}/juce_graphics/juce_graphics.cpp")
set(dazeduv_jpeg_original "${dazeduv_juce_modules}/juce_graphics/image_formats/juce_JPEGLoader.cpp")
set(dazeduv_jpeg_dir "${CMAKE_CURRENT_BINARY_DIR}/mended_jpeg_loader")

file(READ "${dazeduv_jpeg_original}" dazeduv_jpeg_source)
set(dazeduv_jpeg_include "    #define JPEG_INTERNALS
    #undef FAR
    #include <jpeglib.h>")
string(FIND "${dazeduv_jpeg_source}" "${dazeduv_jpeg_include}" dazeduv_found_at)
if(dazeduv_found_at EQUAL -1)
    message(FATAL_ERROR "The JPEG loader at ${dazeduv_jpeg_original} no longer includes the system's libjpeg as this "
                        "mend expects; check whether this JUCE version still needs it.")
endif()
string(REPLACE "${dazeduv_jpeg_include}" "    #define JPEG_INTERNALS
    #undef FAR
    // Mended in this copy: the library's boolean is the one windows.h declared.
    using ::boolean;
    #include <jpeglib.h>" dazeduv_jpeg_source "${dazeduv_jpeg_source}")
file(WRITE "${dazeduv_jpeg_dir}/juce_JPEGLoader_mended.cpp.in" "${dazeduv_jpeg_source}")
configure_file("${dazeduv_jpeg_dir}/juce_JPEGLoader_mended.cpp.in" "${dazeduv_jpeg_dir}/juce_JPEGLoader_mended.cpp" COPYONLY)

file(READ "${dazeduv_graphics_entry}" dazeduv_graphics_source)
string(FIND "${dazeduv_graphics_source}" "#include \"image_formats/juce_JPEGLoader.cpp\"" dazeduv_found_at)
if(dazeduv_found_at EQUAL -1)
    message(FATAL_ERROR "${dazeduv_graphics_entry} no longer includes image_formats/juce_JPEGLoader.cpp; check the JPEG loader's mend.")
endif()
string(REPLACE "#include \"image_formats/juce_JPEGLoader.cpp\"" "#include \"${dazeduv_jpeg_dir}/juce_JPEGLoader_mended.cpp\""
       dazeduv_graphics_source "${dazeduv_graphics_source}")
string(REGEX REPLACE "#include \"([a-z_]+/[^\"]+|juce_graphics\\.h)\"" "#include <juce_graphics/\\1>"
       dazeduv_graphics_source "${dazeduv_graphics_source}")
file(WRITE "${dazeduv_jpeg_dir}/juce_graphics_mended.cpp.in" "${dazeduv_graphics_source}")
configure_file("${dazeduv_jpeg_dir}/juce_graphics_mended.cpp.in" "${dazeduv_jpeg_dir}/juce_graphics_mended.cpp" COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${dazeduv_jpeg_original}" "${dazeduv_graphics_entry}")

include("${CMAKE_CURRENT_LIST_DIR}/CompileMendedCopy.cmake")
dazeduv_compile_mended_copy(juce_graphics "${dazeduv_graphics_entry}" "${dazeduv_jpeg_dir}/juce_graphics_mended.cpp")
