# add_windows_resources(NAME SOURCES rc... INCLUDE_DIRECTORIES dir...
#                       [DEPENDS file...])
# Compiles each .rc file with the toolchain's windres (CMAKE_RC_COMPILER)
# into an object, and makes NAME an interface library that links those
# objects into whatever links NAME. Relative SOURCES, INCLUDE_DIRECTORIES
# and DEPENDS name files of the current source folder.
#
# windres hands its preprocessor one command line through the shell, with
# the .rc file in double quotes and the blanks of include folders escaped,
# so an apostrophe, a quote, a $ or a backtick in either path would break
# that command or change what it runs. It is therefore run in the build
# folder with paths relative to it: the folders that the build and the
# sources share (a checkout in "Bob's projects", say) drop out. A relative
# path that still holds such a character stops the configuration, naming
# the character and the path.
function(add_windows_resources name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;INCLUDE_DIRECTORIES;DEPENDS")
  set(include_options)
  foreach(folder IN LISTS arg_INCLUDE_DIRECTORIES)
    _windres_relative_path(folder "${folder}")
    list(APPEND include_options -I ${folder})
  endforeach()
  set(depends)
  foreach(file IN LISTS arg_SOURCES arg_DEPENDS)
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND depends "${file}")
  endforeach()

  set(objects)
  foreach(source IN LISTS arg_SOURCES)
    get_filename_component(stem "${source}" NAME_WE)
    set(object "${CMAKE_CURRENT_BINARY_DIR}/${name}/${stem}.res.o")
    _windres_relative_path(relative_source "${source}")
    add_custom_command(OUTPUT "${object}"
      COMMAND ${CMAKE_COMMAND} -E make_directory ${name}
      COMMAND ${CMAKE_RC_COMPILER} -O coff ${include_options}
              ${relative_source} ${name}/${stem}.res.o
      DEPENDS ${depends}
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
      COMMENT "Compiling the resources of ${source}"
      VERBATIM)
    list(APPEND objects "${object}")
  endforeach()

  add_custom_target(${name}_objects DEPENDS ${objects})
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${objects})
  add_dependencies(${name} ${name}_objects)
endfunction()

# Sets OUTPUT to PATH (relative to the current source folder when not
# absolute) made relative to the current build folder, or stops when that
# still holds a character that windres cannot pass through the shell.
function(_windres_relative_path output path)
  get_filename_component(path "${path}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  file(RELATIVE_PATH relative "${CMAKE_CURRENT_BINARY_DIR}" "${path}")
  if(relative STREQUAL "")
    set(relative .)
  endif()
  string(REGEX MATCH "[^-A-Za-z0-9_./+,@%=: ]" character "${relative}")
  if(NOT character STREQUAL "")
    message(FATAL_ERROR
      "windres cannot take the character ${character} in the path ${relative} "
      "(from ${path}, relative to the build folder ${CMAKE_CURRENT_BINARY_DIR}): "
      "it runs its preprocessor through the shell. Rename the folder, or build "
      "in a folder that shares it with the sources.")
  endif()
  set(${output} "${relative}" PARENT_SCOPE)
endfunction()
