# `cmake --install`: the hash interface's headers, the hash library of every
# configured width with a CMake package and a pkg-config file for it, and the
# programs. Everything goes below the install prefix.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(curvehash_include_root ${CMAKE_INSTALL_INCLUDEDIR}/curvehash)
set(curvehash_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/curvehash)
set(curvehash_pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The public header and those it includes, under their source-relative paths
# (consumers add -I<prefix>/include/curvehash and write "hash/curvehash.h").
foreach(header hash/curvehash.h curve/curve.h field/field_id.h field/word.h)
  get_filename_component(header_dir ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${curvehash_include_root}/${header_dir})
endforeach()

# The pkg-config files locate the prefix from their own place, so the install
# can be moved or given another prefix with `cmake --install --prefix`.
if(IS_ABSOLUTE ${curvehash_pkgconfig_dir})
  set(pc_prefix ${CMAKE_INSTALL_PREFIX})
else()
  file(RELATIVE_PATH pc_prefix_from_pcfiledir
    /prefix/${curvehash_pkgconfig_dir} /prefix)
  string(REGEX REPLACE "/$" "" pc_prefix_from_pcfiledir ${pc_prefix_from_pcfiledir})
  set(pc_prefix "\${pcfiledir}/${pc_prefix_from_pcfiledir}")
endif()
foreach(dir_var CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_LIBDIR)
  if(IS_ABSOLUTE ${${dir_var}})
    set(pc_${dir_var} ${${dir_var}})
  else()
    set(pc_${dir_var} "\${prefix}/${${dir_var}}")
  endif()
endforeach()
set(pc_extra_cflags "")
if(CURVEHASH_PORTABLE_ONLY)
  set(pc_extra_cflags " -DCURVEHASH_PORTABLE_ONLY=1")
endif()

set(curvehash_installed_widths)
foreach(width IN LISTS CURVEHASH_WORD_WIDTHS)
  if(NOT TARGET curvehash${width})
    continue()
  endif()
  list(APPEND curvehash_installed_widths ${width})
  install(TARGETS curvehash${width} EXPORT curvehashTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  set(PC_WIDTH ${width})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/curvehash.pc.in
    ${PROJECT_BINARY_DIR}/pkgconfig/curvehash${width}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/curvehash${width}.pc
    DESTINATION ${curvehash_pkgconfig_dir})
endforeach()

if(curvehash_installed_widths)
  install(EXPORT curvehashTargets NAMESPACE curvehash::
    DESTINATION ${curvehash_package_dir})
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/curvehashConfig.cmake.in
    ${PROJECT_BINARY_DIR}/curvehashConfig.cmake
    INSTALL_DESTINATION ${curvehash_package_dir})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/curvehashConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES
    ${PROJECT_BINARY_DIR}/curvehashConfig.cmake
    ${PROJECT_BINARY_DIR}/curvehashConfigVersion.cmake
    DESTINATION ${curvehash_package_dir})
endif()

foreach(program curvehashsum kattool64 kattool32)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
