# Cross-builds for 64-bit Windows with Debian's MinGW-w64. The -posix compilers are named
# on purpose: the plain names are the win32-thread variant, which has no std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The libraries cross-built by scripts/windows live in one prefix outside the tree.
if(NOT GRIMWAKE_WINDOWS_PREFIX)
  if(DEFINED ENV{GRIMWAKE_WINDOWS_PREFIX})
    set(GRIMWAKE_WINDOWS_PREFIX "$ENV{GRIMWAKE_WINDOWS_PREFIX}")
  else()
    set(GRIMWAKE_WINDOWS_PREFIX "$ENV{HOME}/.cache/grimwake-windows/prefix")
  endif()
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GRIMWAKE_WINDOWS_PREFIX)

# Qt's tools (moc, rcc, uic) run here: Debian's own Qt, of the version cross-built.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${GRIMWAKE_WINDOWS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must see only the Windows libraries, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${GRIMWAKE_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
