#!/usr/bin/env bash
# Speed and size figures of UlvaneWinservice under Wine (see README, "Benchmarks").
# Builds first if needed. Prints figures only; nothing here passes or fails on them.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ULVANE_BUILD_DIR:-$root/build}
export ULVANE_BUILD_DIR="$build"
[ -x "$build/win/wine-run.sh" ] || bash "$root/scripts/build.sh"
cmake --build "$build/win" --target host_bench bare_launcher minimal_waiter UlvaneWinservice \
  UlvaneServiceConsoleHandler UlvaneUninstall stand_in_server >/dev/null
bash "$root/scripts/wine-template.sh" "$build/wine-template"
"$build/win/wine-run.sh" "$build/win/bin/host_bench.exe"
echo
echo "binary sizes:"
for f in UlvaneWinservice.exe UlvaneServiceConsoleHandler.dll UlvaneUninstall.exe minimal_waiter.exe; do
  [ -f "$build/win/bin/$f" ] && printf '  %-34s %8d bytes\n' "$f" "$(stat -c %s "$build/win/bin/$f")"
done
