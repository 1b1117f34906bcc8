# Cross build for 64-bit ARM Linux (Debian's arm64), run under qemu-aarch64.
# Set up the host once with install-target-packages.sh aarch64-linux-gnu;
# then configure with -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CURVEHASH_TARGET_TRIPLET aarch64-linux-gnu)
set(CURVEHASH_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
