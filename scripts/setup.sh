#!/usr/bin/env bash
# Installs from Debian's packages what building, testing and benchmarking
# need, where missing: the mingw-w64 cross compilers (i686 and x86_64, posix
# and win32 thread models), 32-bit and 64-bit Wine, clang with its sanitizer
# and libFuzzer runtimes, CMake, Ninja, GoogleTest's sources, zip, Python
# (the resource and release checks), openssl and osslsigncode (signing).
# Installs only what is missing; safe to run twice. Run as root.
set -eu
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

need=()
for p in g++-mingw-w64-i686-posix g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 \
  g++-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64 \
  cmake ninja-build clang libclang-rt-dev googletest zip procps wine wine64 \
  python3 openssl osslsigncode; do
  have "$p" || need+=("$p")
done
# 32-bit Wine comes from the i386 architecture.
have wine32:i386 || need+=(wine32:i386)
[ ${#need[@]} -gt 0 ] || exit 0

if [[ " ${need[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}"
