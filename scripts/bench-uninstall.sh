#!/usr/bin/env bash
# Speed of UlvaneUninstall under Wine (see README, "UlvaneUninstall"): removal
# of a large synthetic installation against a bare DeleteFileA/RemoveDirectoryA
# loop over the same tree, in one run. Builds first if needed. Prints figures
# only; nothing here passes or fails on them.
#   bash scripts/bench-uninstall.sh [files [directories]]   (default 10000 100)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ULVANE_BUILD_DIR:-$root/build}
export ULVANE_BUILD_DIR="$build"
[ -x "$build/win/wine-run.sh" ] || bash "$root/scripts/build.sh"
cmake --build "$build/win" --target uninstall_bench UlvaneUninstall append_uninstall_data desktop_keeper >/dev/null
bash "$root/scripts/wine-template.sh" "$build/wine-template"
"$build/win/wine-run.sh" "$build/win/bin/uninstall_bench.exe" "$@"
