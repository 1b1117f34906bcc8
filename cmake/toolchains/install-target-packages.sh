#!/usr/bin/env bash
# Install what an x86-64 Debian 12 host needs to cross-build and test for a
# target, given by its triplet (aarch64-linux-gnu or s390x-linux-gnu):
#   - the cross compiler and qemu-user;
#   - GoogleTest for the target, through multiarch;
#   - OpenSSL (and Google Benchmark) for the target, which multiarch cannot
#     install beside the host's own without upgrading it: their packages are
#     downloaded and unpacked into $CURVEHASH_TARGET_LIBS/<triplet> (default
#     build/target-libs/<triplet>), where the toolchain file looks.
# Runs as root; does nothing that is done already.
set -euo pipefail
cd "$(dirname "$0")/../.."

triplet=${1:?usage: install-target-packages.sh aarch64-linux-gnu|s390x-linux-gnu}
case $triplet in
  aarch64-linux-gnu) arch=arm64 qemu=qemu-aarch64 ;;
  s390x-linux-gnu) arch=s390x qemu=qemu-s390x ;;
  *) echo "install-target-packages.sh: unknown target $triplet" >&2; exit 2 ;;
esac
libs=${CURVEHASH_TARGET_LIBS:-$PWD/build/target-libs}/$triplet

need=()
command -v "$qemu" >/dev/null || need+=(qemu-user)
command -v "$triplet-g++" >/dev/null || need+=("g++-$triplet")
dpkg -s "libgtest-dev:$arch" >/dev/null 2>&1 || need+=("libgtest-dev:$arch")
if [ ${#need[@]} -gt 0 ]; then
  dpkg --print-foreign-architectures | grep -qx "$arch" || dpkg --add-architecture "$arch"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${need[@]}"
fi

if [ ! -e "$libs/.complete" ]; then
  rm -rf "$libs"
  mkdir -p "$libs/debs"
  packages=(libssl-dev libssl3 libbenchmark-dev libbenchmark1debian)
  (cd "$libs/debs" && apt-get download "${packages[@]/%/:$arch}")
  for deb in "$libs"/debs/*.deb; do dpkg-deb -x "$deb" "$libs"; done
  touch "$libs/.complete"
fi
