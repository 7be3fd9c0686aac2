# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-building for arm64, the phones' CPU, with Debian's cross compilers (crossbuild-essential-arm64)
# against an arm64 sysroot: a Debian 12 root holding the arm64 build dependencies, made by
# scripts/arm64-sysroot. The build-time generators are built natively beside it (cmake/Generators.cmake).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake [-DPELLIMORE_SYSROOT=DIR] ...
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The sysroot: the cache's value, else the environment's, else where scripts/arm64-sysroot puts it.
if(NOT PELLIMORE_SYSROOT)
  if(DEFINED ENV{PELLIMORE_SYSROOT})
    set(PELLIMORE_SYSROOT $ENV{PELLIMORE_SYSROOT})
  else()
    set(PELLIMORE_SYSROOT /var/lib/pellimore/sysroot-arm64)
  endif()
endif()
set(PELLIMORE_SYSROOT ${PELLIMORE_SYSROOT} CACHE PATH "The arm64 root the cross build compiles and links against")
# try_compile projects get the toolchain file but not the cache: hand the sysroot on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PELLIMORE_SYSROOT)
if(NOT EXISTS ${PELLIMORE_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig)
  message(FATAL_ERROR "No arm64 sysroot at ${PELLIMORE_SYSROOT}: make it with scripts/install-deps --arm64")
endif()
set(CMAKE_SYSROOT ${PELLIMORE_SYSROOT})

# Headers, libraries and CMake packages come from the sysroot only; programs (rsvg-convert) from the
# build machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the sysroot's .pc files only and puts the sysroot before the paths they give.
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${PELLIMORE_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR}
  "${PELLIMORE_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${PELLIMORE_SYSROOT}/usr/share/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})

# Test programs run under qemu-user (ctest, and GoogleTest's discovery of the tests); it finds the arm64
# libraries through its prefix, /etc/qemu-binfmt/aarch64, which scripts/arm64-sysroot points at them.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)
