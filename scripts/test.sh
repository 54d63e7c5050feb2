#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the trees, then runs the
# native tree (unit tests, fuzzers and their kept inputs, ASan/UBSan), the
# 32-bit cross tree (the real Windows binaries under Wine, as Windows 2000)
# and the 64-bit one (the 64-bit host and shim under 64-bit Wine, as the
# oldest 64-bit Windows). Safe to run twice. Exits non-zero when any test
# fails. See docs/testing.md.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ULVANE_BUILD_DIR:-$root/build}
export ULVANE_BUILD_DIR="$build" ULVANE_WINE_TEMPLATE="$build/wine-template"
jobs=${ULVANE_JOBS:-$(nproc)}
# Wine test cases mostly wait (on the SCM, on time-outs), so run more than one per core.
wine_jobs=$(( jobs * 2 < 8 ? 8 : jobs * 2 ))

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
bash "$root/scripts/wine.sh" template "$ULVANE_WINE_TEMPLATE"
bash "$root/scripts/wine.sh" template "$build/wine-template-64" win64

status=0
echo "== native: unit tests, fuzzers, kept fuzz inputs"
(cd "$build/native" && ctest -j "$jobs" --output-on-failure) || status=1
echo "== Windows binaries under Wine, as Windows 2000"
# The product targets NT and 2000: Wine reports Windows 2000 to every test.
(cd "$build/win" && ULVANE_WINE_VERSION=win2k ctest -j "$wine_jobs" --output-on-failure) || status=1
echo "== 64-bit host and shim under 64-bit Wine, as Windows XP x64"
(cd "$build/win64" && ULVANE_WINE_TEMPLATE="$build/wine-template-64" ULVANE_WINE_VERSION=winxp64 \
  ctest -j "$wine_jobs" --output-on-failure) || status=1
exit $status
