# The libraries the programs open on first use rather than at start-up (engine/core/lazy_library.h)
# are asked for by soname: the one of the file the build found, read here, so that the program
# loads exactly the ABI its headers declared. They reach the code as ORVANA_SONAME_<NAME> in the
# generated orvana_sonames.h, and the package (cmake/packaging.cmake) as ORVANA_LAZY_PACKAGES,
# the Debian packages holding them (dpkg-shlibdeps cannot see a library opened by name).

# KEY=NAME: ORVANA_SONAME_KEY is the soname of the library file libNAME.so.
set(ORVANA_LAZY_LIBRARIES CURL=curl AVFORMAT=avformat AVCODEC=avcodec AVUTIL=avutil
    SWSCALE=swscale SWRESAMPLE=swresample PNG=png16 JPEG=jpeg MPG123=mpg123 ZIP=zip
    CRYPTO=crypto)
set(ORVANA_LAZY_PACKAGES)
set(ORVANA_SONAME_DEFINES)
foreach(entry ${ORVANA_LAZY_LIBRARIES})
  string(REPLACE "=" ";" entry ${entry})
  list(GET entry 0 key)
  list(GET entry 1 name)
  find_library(ORVANA_LIBRARY_${name} NAMES ${name} REQUIRED)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${ORVANA_LIBRARY_${name}}
                  OUTPUT_VARIABLE dump ERROR_VARIABLE error RESULT_VARIABLE failed)
  if(failed OR NOT dump MATCHES "SONAME +([^ \n]+)")
    message(FATAL_ERROR "cannot read the soname of ${ORVANA_LIBRARY_${name}}: ${error}")
  endif()
  set(soname ${CMAKE_MATCH_1})
  string(APPEND ORVANA_SONAME_DEFINES "#define ORVANA_SONAME_${key} \"${soname}\"\n")
  # The package of the library itself (the dev file is a link in another package).
  get_filename_component(directory ${ORVANA_LIBRARY_${name}} DIRECTORY)
  file(REAL_PATH ${directory}/${soname} real)
  execute_process(COMMAND dpkg-query -S ${real} OUTPUT_VARIABLE owner ERROR_QUIET
                  RESULT_VARIABLE unknown)
  if(NOT unknown AND owner MATCHES "^([^:,]+)")
    list(APPEND ORVANA_LAZY_PACKAGES ${CMAKE_MATCH_1})
  endif()
endforeach()
list(REMOVE_DUPLICATES ORVANA_LAZY_PACKAGES)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/orvana_sonames.h
     CONTENT "// Made by cmake/sonames.cmake: the sonames of the libraries opened on first use.\n#pragma once\n\n${ORVANA_SONAME_DEFINES}")
