# Library targets whose dependencies the include path enforces. No target has the source root on its
# include path: each exposes its public headers through its own folder under
# ${CMAKE_BINARY_DIR}/include, made of symbolic links at configure time, so a target sees exactly
# the headers of the targets it links (PUBLIC links carry them on).

set(HOLDRUN_INCLUDE_ROOT "${CMAKE_BINARY_DIR}/include")

# Puts an include folder on what a target's users see (and, unless it is header-only, on its own path).
function(holdrun_add_include_root target dir)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "$<BUILD_INTERFACE:${dir}>")
  else()
    target_include_directories(${target} PUBLIC "$<BUILD_INTERFACE:${dir}>")
  endif()
endfunction()

# holdrun_expose_headers(<target> <root> <prefix> <headers>...)
# Links each header as <include root>/<root>/<prefix>/<name> and puts <include root>/<root> on the
# target's PUBLIC include path. The folder is made afresh on every configure, so a header that was
# removed or became internal stops being reachable.
function(holdrun_expose_headers target root prefix)
  set(dir "${HOLDRUN_INCLUDE_ROOT}/${root}")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}/${prefix}")
  foreach(header IN LISTS ARGN)
    get_filename_component(name "${header}" NAME)
    file(CREATE_LINK "${header}" "${dir}/${prefix}/${name}" SYMBOLIC)
  endforeach()
  holdrun_add_include_root(${target} "${dir}")
endfunction()

# holdrun_expose_folder(<target> <root> <name> <folder>)
# Exposes a whole source folder as <include root>/<root>/<name> (one directory link), for the
# layers above the engine, which have no internal headers to hide.
function(holdrun_expose_folder target root name folder)
  set(dir "${HOLDRUN_INCLUDE_ROOT}/${root}")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  file(CREATE_LINK "${folder}" "${dir}/${name}" SYMBOLIC)
  holdrun_add_include_root(${target} "${dir}")
endfunction()

# holdrun_public_headers(<out-var> <folder> <internal header>...)
# The public headers of a folder: its own *.h, without the internal ones named. Headers in
# subfolders are the folder's private ones and are never exposed.
function(holdrun_public_headers out folder)
  file(GLOB headers CONFIGURE_DEPENDS "${folder}/*.h")
  foreach(internal IN LISTS ARGN)
    if(NOT EXISTS "${folder}/${internal}")
      message(FATAL_ERROR "${folder}: the internal header ${internal} does not exist")
    endif()
    list(REMOVE_ITEM headers "${folder}/${internal}")
  endforeach()
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# holdrun_engine_service(NAME <name> SOURCES <file>... [INTERNAL_HEADERS <file>...]
#                        [DEPENDS <service>...] [PRIVATE_DEPENDS <service>...]
#                        [PUBLIC_LIBS <lib>...] [PRIVATE_LIBS <lib>...])
# One engine service: the static library holdrun_engine_<name> (alias holdrun::engine_<name>) built
# from the listed sources of engine/<name>, exposing its public headers as "engine/<name>/X.h":
# every header of the folder except the INTERNAL_HEADERS, which only its own sources include (by a
# relative path). DEPENDS are the services its public headers include; PRIVATE_DEPENDS those only
# its sources do.
function(holdrun_engine_service)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;INTERNAL_HEADERS;DEPENDS;PRIVATE_DEPENDS;PUBLIC_LIBS;PRIVATE_LIBS"
    ${ARGN})
  set(target holdrun_engine_${ARG_NAME})
  add_library(${target} STATIC ${ARG_SOURCES})
  add_library(holdrun::engine_${ARG_NAME} ALIAS ${target})
  holdrun_public_headers(headers "${CMAKE_CURRENT_SOURCE_DIR}" ${ARG_INTERNAL_HEADERS})
  holdrun_expose_headers(${target} engine_${ARG_NAME} engine/${ARG_NAME} ${headers})
  list(TRANSFORM ARG_DEPENDS PREPEND holdrun_engine_)
  list(TRANSFORM ARG_PRIVATE_DEPENDS PREPEND holdrun_engine_)
  target_link_libraries(${target}
    PUBLIC ${ARG_DEPENDS} ${ARG_PUBLIC_LIBS}
    PRIVATE holdrun_warnings ${ARG_PRIVATE_DEPENDS} ${ARG_PRIVATE_LIBS})
endfunction()
