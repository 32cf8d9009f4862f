# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix threads,
# which std::thread and the libraries' pthread code need).
# The libraries come from ORVANE_WIN_PREFIX (scripts/windows/build-libs.sh fills it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-ranlib CACHE FILEPATH "")

if(NOT ORVANE_WIN_PREFIX AND DEFINED ENV{ORVANE_WIN_PREFIX})
  set(ORVANE_WIN_PREFIX $ENV{ORVANE_WIN_PREFIX})
endif()
# try_compile projects read this file again: hand the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVANE_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${ORVANE_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must see the Windows libraries only, never the Linux ones.
if(ORVANE_WIN_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} ${ORVANE_WIN_PREFIX}/lib/pkgconfig:${ORVANE_WIN_PREFIX}/share/pkgconfig)
else()
  set(ENV{PKG_CONFIG_LIBDIR} /nonexistent)
endif()
set(ENV{PKG_CONFIG_PATH} "")
