# Shared settings of every per-width target. CURVEHASH_W is the word width of
# the pass of the top-level loop that is being configured.

# Give a target the word width and the source root as include directory.
function(curvehash_configure target)
  target_compile_definitions(${target} PUBLIC CURVEHASH_WORD_BITS=${CURVEHASH_W})
  if(CURVEHASH_PORTABLE_ONLY)
    target_compile_definitions(${target} PUBLIC CURVEHASH_PORTABLE_ONLY=1)
  endif()
  if(CURVEHASH_VERIFY)
    target_compile_definitions(${target} PUBLIC CURVEHASH_VERIFY=1)
  endif()
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:include/curvehash>)
endfunction()

# Build the host program `generator` from `source` (linking the libraries
# given after it) and run it at build time to write the source file `output`
# of this width's constant tables.
#
# A cross build may take the generators from a native build of the same
# source instead (CURVEHASH_HOST_TOOLS_DIR, its build folder): the tables
# depend on the word width alone, and a host program runs faster than an
# emulated one.
set(CURVEHASH_HOST_TOOLS_DIR "" CACHE PATH
  "Build folder of a native build whose table generators a cross build runs")
function(curvehash_generated_source output generator source)
  if(CURVEHASH_HOST_TOOLS_DIR)
    file(RELATIVE_PATH folder ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
    set(host_generator ${CURVEHASH_HOST_TOOLS_DIR}/${folder}/${generator})
    if(NOT EXISTS ${host_generator})
      message(FATAL_ERROR "CURVEHASH_HOST_TOOLS_DIR has no ${folder}/${generator}: build the native tree first")
    endif()
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${host_generator} ${output}
      DEPENDS ${host_generator}
      COMMENT "Generating ${output} with the host's ${generator}")
    return()
  endif()
  add_executable(${generator} ${source})
  curvehash_configure(${generator})
  if(ARGN)
    target_link_libraries(${generator} PRIVATE ${ARGN})
  endif()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${generator} ${output}
    DEPENDS ${generator}
    COMMENT "Generating ${output}")
endfunction()
