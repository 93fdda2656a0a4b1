# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's hardening flags for everything the build compiles and links, taken from dpkg-buildflags
# (with hardening=+all, so that bindnow is in) rather than written down here, so that the packages
# get what the distribution asks for. Optimisation and debug flags stay with CMAKE_BUILD_TYPE, and
# the file-prefix map is left out (it only serves reproducible paths and would make every worktree
# compile differently). Sanitizer and fuzz builds bring their own instrumentation and go without.
option(KAVIO_HARDENING "Compile and link with the hardening flags of dpkg-buildflags" ON)

find_program(KAVIO_DPKG_BUILDFLAGS dpkg-buildflags)
if(KAVIO_HARDENING AND KAVIO_DPKG_BUILDFLAGS AND NOT KAVIO_SANITIZE AND NOT KAVIO_FUZZ)
  function(kavio_buildflags kind out)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${KAVIO_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-g|^-O|^-ffile-prefix-map=|^-fdebug-prefix-map=")
    set(${out} ${flags} PARENT_SCOPE)
  endfunction()
  kavio_buildflags(CXXFLAGS kavio_cxxflags)
  kavio_buildflags(CPPFLAGS kavio_cppflags)
  kavio_buildflags(LDFLAGS kavio_ldflags)
  # _FORTIFY_SOURCE needs an optimised build; without one glibc warns, and warnings are errors.
  set(kavio_fortify ${kavio_cppflags})
  list(FILTER kavio_fortify INCLUDE REGEX "^-D_FORTIFY_SOURCE")
  list(FILTER kavio_cppflags EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
  add_compile_options(${kavio_cxxflags} ${kavio_cppflags}
                      "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${kavio_fortify}>")
  add_link_options(${kavio_ldflags})
  message(STATUS "Hardening flags (dpkg-buildflags): ${kavio_cxxflags} ${kavio_cppflags} ${kavio_fortify} ${kavio_ldflags}")
endif()
