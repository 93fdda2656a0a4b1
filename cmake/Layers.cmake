# SPDX-License-Identifier: GPL-3.0-or-later
# The include path of the layers under src/. Code includes a layer's header as "platform/X.h".
# Each layer's library puts on its public include path one folder of its own in the build tree,
# include/LAYER/, which holds a single entry: LAYER, a link to src/LAYER. So a library sees its own
# folder and the folders that come in through its link line (the public link of a layer whose
# headers include another layer's headers passes that one on; a layer used only inside the .cpp
# files is linked privately and stays invisible above). A lower layer that includes a higher one's
# header fails to compile: "fatal error: app/TFormMain.h: No such file or directory".

# kavio_layer(TARGET LAYER): TARGET's public include path holds only src/LAYER, as "LAYER/...".
function(kavio_layer target layer)
  set(root ${CMAKE_BINARY_DIR}/include/${layer})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${KAVIO_SOURCE_DIR}/src/${layer} ${root}/${layer} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# The program's version, generated from KAVIO_FILE_VERSION: #include "KavioVersion.h". Only the
# targets that link kavio_version see it, and a new version rebuilds only their files that include it.
configure_file(${CMAKE_CURRENT_LIST_DIR}/KavioVersion.h.in ${CMAKE_BINARY_DIR}/include/version/KavioVersion.h @ONLY)
add_library(kavio_version INTERFACE)
target_include_directories(kavio_version INTERFACE ${CMAKE_BINARY_DIR}/include/version)
