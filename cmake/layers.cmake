# The library's layers. A file's name says which builds it belongs to:
#   *_win32.cpp   the windows build only
#   *_native.cpp  the native builds only
#   *.cpp         all of them

# Sets `out` to this build's share of the sources in `directory`; with RECURSE, in its subfolders too.
function(find_sources out directory)
  set(mode GLOB)
  if("RECURSE" IN_LIST ARGN)
    set(mode GLOB_RECURSE)
  endif()
  file(${mode} sources CONFIGURE_DEPENDS "${directory}/*.cpp")
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_native\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# add_layer(<name> <directory> [EXCEPT <subfolder>...])
# A layer is an object library: nothing refers to switch records and static initialisers, so an archive would drop them.
function(add_layer name directory)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" EXCEPT)
  find_sources(sources "${PROJECT_SOURCE_DIR}/${directory}" RECURSE)
  foreach(subfolder IN LISTS arg_EXCEPT)
    list(FILTER sources EXCLUDE REGEX "/${directory}/${subfolder}/")
  endforeach()
  add_library(${name} OBJECT ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/include")
  set_property(GLOBAL APPEND PROPERTY LAYERS ${name})
endfunction()

# link_layers(<target> [<top layer>])
# Links every object of the layers up to the top layer, or of all layers. Natively, the test double replaces Windows.
function(link_layers target)
  get_property(layers GLOBAL PROPERTY LAYERS)
  foreach(layer IN LISTS layers)
    target_link_libraries(${target} PRIVATE ${layer})
    if(layer IN_LIST ARGN)
      break()
    endif()
  endforeach()
  if(NOT WIN32)
    target_link_libraries(${target} PRIVATE windows_double)
  endif()
endfunction()
