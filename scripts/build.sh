#!/usr/bin/env bash
# Configures and builds the two trees under ULVANE_BUILD_DIR (default build/):
# win (the Windows deliverables and the Wine tests, cross-compiled) and native
# (unit tests and fuzzers under ASan/UBSan), then prints the deliverables' sizes.
#   build.sh                 both trees, everything
#   build.sh win TARGET...   the cross tree, only these targets
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ULVANE_BUILD_DIR:-$root/build}
jobs=${ULVANE_JOBS:-$(nproc)}

configure_win() {
  cmake -S "$root" -B "$build/win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
}

print_sizes() {
  echo "Deliverable sizes (at most 65536 bytes each):"
  for f in UlvaneWinservice.exe UlvaneUninstall.exe UlvaneServiceConsoleHandler.dll; do
    if [ -f "$build/win/bin/$f" ]; then
      printf '  %-34s %8d bytes\n' "$f" "$(stat -c %s "$build/win/bin/$f")"
    else
      printf '  %-34s %8s\n' "$f" "not built"
    fi
  done
}

if [ "${1:-}" = win ]; then
  shift
  configure_win
  cmake --build "$build/win" -j "$jobs" ${1:+--target "$@"}
  print_sizes
  exit 0
fi

configure_win
cmake -S "$root" -B "$build/native" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build/win" -j "$jobs"
cmake --build "$build/native" -j "$jobs"
print_sizes
