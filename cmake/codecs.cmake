# LAME and mpg123 as static libraries, built from Debian's source packages.

# Further arguments are patches of our own.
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

file(GLOB mpg123_patches CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/mpg123-*.patch)
add_codec(mpg123 libmpg123.a ${mpg123_patches})
target_link_libraries(mpg123 INTERFACE shlwapi)
