# Cross-builds for 64-bit ARM Linux (the phones that run Debian) with
# Debian's aarch64 cross compiler, against an arm64 Debian root that holds
# the libraries and their headers: ONDRIX_ARM64_SYSROOT (a cache variable or
# the environment's), which tools/cross-arm64.sh makes under build/. Programs
# built here run through qemu-user: CMake's test discovery, ctest and the
# build's own tools (the icon) all go through CMAKE_CROSSCOMPILING_EMULATOR.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

if(NOT ONDRIX_ARM64_SYSROOT AND DEFINED ENV{ONDRIX_ARM64_SYSROOT})
  set(ONDRIX_ARM64_SYSROOT "$ENV{ONDRIX_ARM64_SYSROOT}")
endif()
if(NOT ONDRIX_ARM64_SYSROOT OR NOT EXISTS "${ONDRIX_ARM64_SYSROOT}/usr/include")
  message(FATAL_ERROR "ONDRIX_ARM64_SYSROOT must name an arm64 Debian root "
                      "(bash tools/cross-arm64.sh makes one)")
endif()
set(ONDRIX_ARM64_SYSROOT "${ONDRIX_ARM64_SYSROOT}" CACHE PATH "the arm64 Debian root")
# The checks CMake compiles for itself see the same root.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ONDRIX_ARM64_SYSROOT)

set(CMAKE_SYSROOT "${ONDRIX_ARM64_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH "${ONDRIX_ARM64_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)  # the build's tools are the machine's own
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the root's .pc files and prefixes their paths with it.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${ONDRIX_ARM64_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${ONDRIX_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${ONDRIX_ARM64_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

find_program(ONDRIX_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64)
if(ONDRIX_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${ONDRIX_QEMU_AARCH64};-L;${ONDRIX_ARM64_SYSROOT}")
endif()
