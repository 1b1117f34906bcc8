# Cross build for IBM Z Linux (Debian's s390x, big-endian), run under
# qemu-s390x. Set up the host once with install-target-packages.sh
# s390x-linux-gnu; then configure with
# -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/s390x-linux-gnu.cmake.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CURVEHASH_TARGET_TRIPLET s390x-linux-gnu)
set(CURVEHASH_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
