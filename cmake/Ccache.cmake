# SPDX-License-Identifier: GPL-3.0-or-later
# The compiler cache, when ccache is installed: every build of the project (the tests' build, the
# Debian package's, the benchmarks') compiles through it, so that a second build of the same sources
# with the same flags takes its objects from the cache instead of compiling them again.
#
# Paths below the source folder are hashed relative to the build folder (CCACHE_BASEDIR), and the
# build folder's own name is not hashed (CCACHE_NOHASHDIR), so that build/ and the package build's
# obj-<triplet>/ (both one level below the sources) share their objects. ccache hashes the locale
# variables (they choose the language of the compiler's messages), and debhelper runs ninja with
# LC_ALL=C.UTF-8: the compiler runs without LC_ALL in every build, so that this does not set the
# package build apart. The debug information of an object taken from the cache names the folder
# it was first compiled in.
#
# A launcher given by the caller (CMAKE_CXX_COMPILER_LAUNCHER, also from the environment) is kept;
# -DKAVIO_CCACHE=OFF compiles without the cache.
option(KAVIO_CCACHE "Compile through ccache when it is installed" ON)

find_program(KAVIO_CCACHE_PROGRAM ccache)
if(KAVIO_CCACHE AND KAVIO_CCACHE_PROGRAM)
  set(kavio_ccache env -u LC_ALL CCACHE_BASEDIR=${KAVIO_SOURCE_DIR} CCACHE_NOHASHDIR=true ${KAVIO_CCACHE_PROGRAM})
  foreach(lang C CXX)
    if(NOT CMAKE_${lang}_COMPILER_LAUNCHER)
      set(CMAKE_${lang}_COMPILER_LAUNCHER ${kavio_ccache})
    endif()
  endforeach()
  message(STATUS "Compiler cache: ${CMAKE_CXX_COMPILER_LAUNCHER}")
endif()
