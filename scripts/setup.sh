#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages, if missing:
# the mingw-w64 i686 cross compilers (posix threads for tests, win32 threads for
# the deliverables), 32-bit Wine, clang with its
# sanitizer and libFuzzer runtimes, CMake, Ninja, GoogleTest's sources and zip.
# Safe to run twice.
set -eu
need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
for p in g++-mingw-w64-i686-posix g++-mingw-w64-i686-win32 cmake ninja-build clang libclang-rt-dev googletest zip binutils-mingw-w64-i686 procps; do
  have "$p" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}"
fi
if ! have wine32:i386 || ! have wine; then
  dpkg --add-architecture i386
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends wine wine32:i386
fi
