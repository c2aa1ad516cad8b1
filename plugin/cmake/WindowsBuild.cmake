# The Windows build's outside libraries. Debian's framework reads PNG and JPEG images
# through the system's libpng and libjpeg, which Debian has for Linux only: the setup
# cross-builds them from Debian's own sources into DAZEDUV_WINDOWS_DEPS
# (scripts/build-windows-deps.sh); zlib is Debian's MinGW package. FLAC and Ogg Vorbis
# are left out: no part of the plug-in reads them, and the host tool reads WAV and AIFF
# on Windows.

if(NOT DAZEDUV_WINDOWS_DEPS OR NOT EXISTS "${DAZEDUV_WINDOWS_DEPS}/include/png.h")
    message(FATAL_ERROR "DAZEDUV_WINDOWS_DEPS must name the folder of libraries scripts/build-windows-deps.sh builds")
endif()

target_include_directories(Dazeduv SYSTEM PUBLIC "${DAZEDUV_WINDOWS_DEPS}/include")
target_link_libraries(Dazeduv PUBLIC
    "${DAZEDUV_WINDOWS_DEPS}/lib/libpng16.a"
    "${DAZEDUV_WINDOWS_DEPS}/lib/libjpeg.a"
    /usr/x86_64-w64-mingw32/lib/libz.a)

target_compile_definitions(Dazeduv PUBLIC
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0
    JUCE_ASIO=0)

include(${CMAKE_CURRENT_LIST_DIR}/PatchJpegBooleanOnWindows.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/PatchWin32RefreshWithoutVBlank.cmake)
