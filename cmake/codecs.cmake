# LAME and mpg123 as static libraries, built from Debian's source packages.

# Further arguments are scripts that add lines of our own to the sources.
function(add_codec name archive)
  set(prefix ${CMAKE_BINARY_DIR}/codecs/${name})
  set(script ${PROJECT_SOURCE_DIR}/cmake/build-codec)
  file(MAKE_DIRECTORY ${prefix}/include)
  add_custom_command(
    OUTPUT ${prefix}/lib/${archive}
    COMMAND ${script} ${name} ${PROJECT_SOURCE_DIR}/build/downloads ${prefix} ${ARGN}
    DEPENDS ${script} ${ARGN}
    COMMENT "Building ${name}")
  add_custom_target(build_${name} DEPENDS ${prefix}/lib/${archive})
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    IMPORTED_LOCATION ${prefix}/lib/${archive}
    INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include)
  add_dependencies(${name} build_${name})
endfunction()

add_codec(lame libmp3lame.a)

add_codec(mpg123 libmpg123.a ${CMAKE_CURRENT_LIST_DIR}/add-granule-hook)
target_link_libraries(mpg123 INTERFACE shlwapi)
