#!/usr/bin/env bash
# Configures and builds both trees: build/win (the Windows deliverables and the
# Wine tests, cross-compiled) and build/native (unit tests and fuzzers, ASan/UBSan).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ULVANE_BUILD_DIR:-$root/build}
jobs=${ULVANE_JOBS:-$(nproc)}
cmake -S "$root" -B "$build/win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DULVANE_WINE_TEMPLATE="$build/wine-template" >/dev/null
cmake -S "$root" -B "$build/native" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build/win" -j "$jobs"
cmake --build "$build/native" -j "$jobs"
