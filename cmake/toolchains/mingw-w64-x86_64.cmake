# Cross build for 64-bit Windows with Debian's mingw-w64 (GCC 12, POSIX threads). The libraries
# that Windows does not offer come from scripts/build-mingw-deps.sh, in build/mingw-deps/prefix.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-ar)
set(CMAKE_RANLIB ${triple}-ranlib)

get_filename_component(velmo_mingw_prefix "${CMAKE_CURRENT_LIST_DIR}/../../build/mingw-deps/prefix" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/${triple} "${velmo_mingw_prefix}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the cross libraries.
set(ENV{PKG_CONFIG_LIBDIR} "${velmo_mingw_prefix}/lib/pkgconfig:/usr/${triple}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(PKG_CONFIG_EXECUTABLE pkg-config CACHE FILEPATH "")

# The C and C++ run times and winpthread go into the executable, so nothing but the system's
# own libraries has to lie beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
