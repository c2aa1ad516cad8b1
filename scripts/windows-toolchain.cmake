# Cross-building for 64-bit Windows with Debian's MinGW-w64 compilers (posix threads).
# The framework's helper tool (juceaide) stays the native one; programs of the build that
# must run during it (the preset writers) and the tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries and headers come from the MinGW prefix and from the folder of libraries the
# setup cross-builds (DAZEDUV_WINDOWS_DEPS); programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${DAZEDUV_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must read the Windows libraries' files, not the build machine's
set(ENV{PKG_CONFIG_LIBDIR} "${DAZEDUV_WINDOWS_DEPS}/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Everything that runs a built program during the build or the tests goes through Wine
# (with the tree's own prefix, see scripts/wine.sh).
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine.sh")

# try_compile projects read this file again, with the libraries' folder
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DAZEDUV_WINDOWS_DEPS)

# Everything a Windows user needs is inside the programs and the plug-in: the C++, GCC
# and thread runtimes are linked in, so they need nothing but Windows' own libraries.
# (It also keeps the linker from taking a library's DLL import stub beside its static one.)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
