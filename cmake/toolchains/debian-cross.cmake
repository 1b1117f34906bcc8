# Shared part of the cross toolchains: Debian's cross compiler for
# CURVEHASH_TARGET_TRIPLET, the programs run under qemu-user, and the
# target's OpenSSL from the folder that install-target-packages.sh unpacks
# (GoogleTest comes from the target's multiarch package in /usr).
#
# The including file sets CMAKE_SYSTEM_PROCESSOR, CURVEHASH_TARGET_TRIPLET
# and CURVEHASH_QEMU. The target's libraries live in
#   $CURVEHASH_TARGET_LIBS/<triplet>   (default: build/target-libs/<triplet>
#                                       of the source tree)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${CURVEHASH_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CURVEHASH_TARGET_TRIPLET}-g++)

# Test discovery, the table generators run at build time and CTest start
# the target's programs through the emulator; -L points it at the target's
# C library and dynamic loader from the cross compiler's packages.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CURVEHASH_QEMU} -L /usr/${CURVEHASH_TARGET_TRIPLET})

if(DEFINED ENV{CURVEHASH_TARGET_LIBS})
  set(curvehash_target_libs $ENV{CURVEHASH_TARGET_LIBS}/${CURVEHASH_TARGET_TRIPLET})
else()
  get_filename_component(curvehash_target_libs
    ${CMAKE_CURRENT_LIST_DIR}/../../build/target-libs/${CURVEHASH_TARGET_TRIPLET} ABSOLUTE)
endif()

# OpenSSL serves the tests as a reference only. Linked statically, the test
# programs need no target library path under the emulator. Debian keeps the
# configuration headers in include/<triplet>/openssl/.
set(OPENSSL_ROOT_DIR ${curvehash_target_libs}/usr)
set(OPENSSL_USE_STATIC_LIBS TRUE)
set(CMAKE_C_FLAGS_INIT "-isystem ${curvehash_target_libs}/usr/include/${CURVEHASH_TARGET_TRIPLET}")
set(CMAKE_CXX_FLAGS_INIT "-isystem ${curvehash_target_libs}/usr/include/${CURVEHASH_TARGET_TRIPLET}")
# Google Benchmark, for a cross build that asks for the benchmarks.
list(APPEND CMAKE_PREFIX_PATH ${curvehash_target_libs}/usr)

# Programs (the host's ninja, python3) from the host; libraries and headers
# from the target's folders and the multiarch ones.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# pkg-config (which FindOpenSSL asks first) sees the target's .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} ${curvehash_target_libs}/usr/lib/${CURVEHASH_TARGET_TRIPLET}/pkgconfig)
