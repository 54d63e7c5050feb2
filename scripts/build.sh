#!/usr/bin/env bash
# Configures and builds the three trees under ULVANE_BUILD_DIR (default build/):
# win (the 32-bit Windows deliverables and their Wine tests, cross-compiled),
# win64 (the 64-bit flavour of the host and the shim, and their Wine tests) and
# native (unit tests and fuzzers under ASan/UBSan), then prints the
# deliverables' sizes.
#   build.sh                 every tree, everything
#   build.sh win TARGET...   the 32-bit cross tree, only these targets
#   build.sh win64 TARGET... the 64-bit cross tree, only these targets
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ULVANE_BUILD_DIR:-$root/build}
jobs=${ULVANE_JOBS:-$(nproc)}

configure_win() {
  cmake -S "$root" -B "$build/win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
}

configure_win64() {
  cmake -S "$root" -B "$build/win64" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" >/dev/null
}

# print_sizes [TREE]: of every tree, or of that one.
print_sizes() {
  echo "Deliverable sizes (at most 65536 bytes each):"
  for f in win/UlvaneWinservice.exe win/UlvaneUninstall.exe win/UlvaneServiceConsoleHandler.dll \
    win64/UlvaneWinservice.exe win64/UlvaneServiceConsoleHandler.dll; do
    local tree=${f%%/*} name=${f#*/}
    [ -z "${1:-}" ] || [ "$1" = "$tree" ] || continue
    if [ -f "$build/$tree/bin/$name" ]; then
      printf '  %-6s %-34s %8d bytes\n' "$tree" "$name" "$(stat -c %s "$build/$tree/bin/$name")"
    else
      printf '  %-6s %-34s %8s\n' "$tree" "$name" "not built"
    fi
  done
}

if [ "${1:-}" = win ] || [ "${1:-}" = win64 ]; then
  tree=$1
  shift
  "configure_$tree"
  cmake --build "$build/$tree" -j "$jobs" ${1:+--target "$@"}
  print_sizes "$tree"
  exit 0
fi

configure_win
configure_win64
cmake -S "$root" -B "$build/native" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
# The three trees build at the same time, each into a log printed once it is
# built; each gets every core, so that none waits on another's slow steps.
status=0
trees=(win win64 native)
pids=()
for tree in "${trees[@]}"; do
  cmake --build "$build/$tree" -j "$jobs" >"$build/$tree.build.log" 2>&1 &
  pids+=($!)
done
for i in "${!trees[@]}"; do
  tree=${trees[$i]}
  rc=0
  wait "${pids[$i]}" || rc=$?
  echo "== build $tree (exit $rc)"
  cat "$build/$tree.build.log"
  [ "$rc" -eq 0 ] || status=1
done
print_sizes
exit $status
