# `cmake --install`: the C interface (include/curvehash.h, libcurvehash.so
# with its SONAME links, libcurvehash.a), a CMake package and a pkg-config
# file for it, and the programs (python/CMakeLists.txt installs the Python
# package when it was built).
# Everything goes below the install prefix. The C++ headers stay internal:
# the word width of the library shows in them, never in curvehash.h.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(curvehash_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/curvehash)
set(curvehash_pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(FILES ${PROJECT_SOURCE_DIR}/include/curvehash.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS curvehash_shared curvehash_static EXPORT curvehashTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

install(EXPORT curvehashTargets NAMESPACE curvehash:: DESTINATION ${curvehash_package_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/curvehashConfig.cmake.in
  ${PROJECT_BINARY_DIR}/curvehashConfig.cmake
  INSTALL_DESTINATION ${curvehash_package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/curvehashConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/curvehashConfig.cmake
  ${PROJECT_BINARY_DIR}/curvehashConfigVersion.cmake
  DESTINATION ${curvehash_package_dir})

# The pkg-config file locates the prefix from its own place, so the install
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
configure_file(${PROJECT_SOURCE_DIR}/cmake/curvehash.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/curvehash.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/curvehash.pc DESTINATION ${curvehash_pkgconfig_dir})

foreach(program curvehashsum kattool64 kattool32)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
