# The layer check: every library of engine/, src/ and backend/ may include only headers of its own
# folders and of the libraries it links (its link closure). One build step per library runs
# cmake/check_layers.py over its files, and the library waits for it, so an upward include fails
# the build with the file, the include and the rule.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Top folders whose headers the check knows; a quoted include starting elsewhere is not ours.
set(ORVANA_CODE_ROOTS engine src app backend tools tests bench fuzz)
# Where libraries are looked for.
set(ORVANA_CHECKED_ROOTS engine src backend)

# Accepts one include of FILE (of TARGET) that runs against the layers, with the link it needs;
# the check refuses every other include of that library, and an entry whose include is gone.
function(orvana_allow_upward_include target file header)
  cmake_parse_arguments(A "" "LINK;REASON" "" ${ARGN})
  set_property(TARGET ${target} APPEND PROPERTY ORVANA_ALLOWED_INCLUDES
    "${file} ${header} ${A_REASON}")
  if(A_LINK)
    set_property(TARGET ${target} APPEND PROPERTY ORVANA_ALLOWED_LINKS ${A_LINK})
    target_link_libraries(${target} PRIVATE ${A_LINK})
  endif()
endfunction()

# The library targets made in DIR and below it.
function(orvana_collect_libraries dir out)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    orvana_collect_libraries(${subdir} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# LINKS that are among KNOWN (less EXCEPT), with what each shows its consumers through its
# interface links (a PRIVATE link, wrapped in $<LINK_ONLY:...>, is linked but not seen).
function(orvana_link_closure links known except out)
  set(closure)
  foreach(link ${links})
    if(link IN_LIST known AND NOT link IN_LIST except AND NOT link IN_LIST closure)
      get_target_property(next ${link} INTERFACE_LINK_LIBRARIES)
      orvana_link_closure("${next}" "${known}" "" more)
      list(APPEND closure ${link} ${more})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES closure)
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

# Called once at the end of the top CMakeLists.txt, when every target and link is known.
function(orvana_check_layers)
  set(libraries)
  foreach(root ${ORVANA_CHECKED_ROOTS})
    orvana_collect_libraries(${ORVANA_ROOT}/${root} found)
    list(APPEND libraries ${found})
  endforeach()

  # Which folders each library holds: those it names, else the folder of its CMakeLists.txt.
  set(folder_lines)
  set(owned)
  set(checked)
  foreach(library ${libraries})
    get_target_property(type ${library} TYPE)
    if(NOT type STREQUAL "STATIC_LIBRARY")
      continue()
    endif()
    get_target_property(folders ${library} ORVANA_FOLDERS)
    if(NOT folders)
      get_target_property(dir ${library} SOURCE_DIR)
      file(RELATIVE_PATH folders ${ORVANA_ROOT} ${dir})
      set_property(TARGET ${library} PROPERTY ORVANA_FOLDERS ${folders})
    endif()
    foreach(folder ${folders})
      if(folder IN_LIST owned)
        message(FATAL_ERROR "${folder} is held by two libraries; a folder belongs to one layer")
      endif()
      list(APPEND owned ${folder})
      string(APPEND folder_lines "folder ${folder} ${library}\n")
    endforeach()
    list(APPEND checked ${library})
  endforeach()

  # Every folder with sources belongs to a library, so that no file escapes the check.
  foreach(root ${ORVANA_CHECKED_ROOTS})
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${ORVANA_ROOT} ${ORVANA_ROOT}/${root}/*)
    foreach(child ${root} ${children})
      file(GLOB sources ${ORVANA_ROOT}/${child}/*.h ${ORVANA_ROOT}/${child}/*.cpp)
      if(sources AND NOT child IN_LIST owned)
        message(FATAL_ERROR "${child} holds sources but belongs to no library; give it a layer "
          "(engine/CMakeLists.txt) or a CMakeLists.txt of its own")
      endif()
    endforeach()
  endforeach()

  foreach(library ${checked})
    # What its files may include: what it links (directly, less the allowed arrows) and what
    # those show their consumers.
    get_target_property(direct ${library} LINK_LIBRARIES)
    get_target_property(excepted ${library} ORVANA_ALLOWED_LINKS)
    orvana_link_closure("${direct}" "${libraries}" "${excepted}" links)
    list(SORT links)
    list(JOIN links " " links)

    set(rules "root ${ORVANA_ROOT}\nlibrary ${library}\nlinks ${links}\n")
    list(JOIN ORVANA_CODE_ROOTS " " roots)
    string(APPEND rules "roots ${roots}\n${folder_lines}")
    get_target_property(allowed ${library} ORVANA_ALLOWED_INCLUDES)
    if(allowed)
      foreach(entry ${allowed})
        string(APPEND rules "allow ${entry}\n")
      endforeach()
    endif()
    get_target_property(folders ${library} ORVANA_FOLDERS)
    set(files)
    foreach(folder ${folders})
      file(GLOB folder_files CONFIGURE_DEPENDS
        ${ORVANA_ROOT}/${folder}/*.h ${ORVANA_ROOT}/${folder}/*.cpp)
      list(APPEND files ${folder_files})
    endforeach()
    list(SORT files)
    foreach(file ${files})
      file(RELATIVE_PATH relative ${ORVANA_ROOT} ${file})
      string(APPEND rules "file ${relative}\n")
    endforeach()

    set(rules_file ${CMAKE_BINARY_DIR}/layers/${library}.rules)
    set(stamp ${CMAKE_BINARY_DIR}/layers/${library}.checked)
    file(CONFIGURE OUTPUT ${rules_file} CONTENT "${rules}" @ONLY)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${Python3_EXECUTABLE} ${ORVANA_ROOT}/cmake/check_layers.py ${rules_file} ${stamp}
      DEPENDS ${ORVANA_ROOT}/cmake/check_layers.py ${rules_file} ${files}
      COMMENT "Checking the includes of ${library} against its layer"
      VERBATIM)
    add_custom_target(${library}_layer_check DEPENDS ${stamp})
    add_dependencies(${library} ${library}_layer_check)
  endforeach()
endfunction()
