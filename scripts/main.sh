#!/usr/bin/env bash
# The main job: installs what is missing, builds the Windows deliverables, puts
# them in dist/ (the 64-bit host and shim in dist/x64/) with a sample settings
# file, readme.txt and a zip of both flavours (scripts/package.sh, which also
# signs them when given a certificate), then shows the service lifecycle under
# Wine (install, start, status, stop, remove) with the stand-in server manager
# in the JVM's place, 32-bit and 64-bit. Safe to run twice. Ends with the time
# each step took.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ULVANE_BUILD_DIR:-$root/build}
export ULVANE_BUILD_DIR="$build" ULVANE_WINE_TEMPLATE="$build/wine-template"
template64="$build/wine-template-64"
dist="$root/dist"
logs="$build/main-logs"

started=$SECONDS
bash "$root/scripts/setup.sh"
setup_seconds=$((SECONDS - started))

# Only what the release and the demonstration need, the two cross trees at
# the same time, while the two template prefixes are made; each step's
# output is printed once it is done.
mark=$SECONDS
mkdir -p "$logs"
steps=() pids=()
bash "$root/scripts/build.sh" win UlvaneWinservice UlvaneServiceConsoleHandler UlvaneUninstall \
  append_uninstall_data service_lifecycle_demo stand_in_server desktop_keeper >"$logs/build-win.log" 2>&1 &
steps+=(build-win) pids+=($!)
bash "$root/scripts/build.sh" win64 UlvaneWinservice UlvaneServiceConsoleHandler \
  service_lifecycle_demo stand_in_server desktop_keeper >"$logs/build-win64.log" 2>&1 &
steps+=(build-win64) pids+=($!)
bash "$root/scripts/wine.sh" template "$ULVANE_WINE_TEMPLATE" >"$logs/template.log" 2>&1 &
steps+=(template) pids+=($!)
bash "$root/scripts/wine.sh" template "$template64" win64 >"$logs/template-64.log" 2>&1 &
steps+=(template-64) pids+=($!)
status=0
for i in "${!steps[@]}"; do
  rc=0
  wait "${pids[$i]}" || rc=$?
  echo "== ${steps[$i]} (exit $rc)"
  cat "$logs/${steps[$i]}.log"
  [ "$rc" -eq 0 ] || status=1
done
[ "$status" -eq 0 ] || exit 1
build_seconds=$((SECONDS - mark))

mark=$SECONDS
bash "$root/scripts/package.sh" "$dist"
echo
echo "dist/:"
ls -l "$dist" "$dist/x64"
echo
echo "Imported DLLs:"
for f in UlvaneWinservice.exe UlvaneServiceConsoleHandler.dll UlvaneUninstall.exe append_uninstall_data.exe; do
  printf '  %-38s %s\n' "$f" "$(i686-w64-mingw32-objdump -p "$dist/$f" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')"
done
for f in UlvaneWinservice.exe UlvaneServiceConsoleHandler.dll; do
  printf '  %-38s %s\n' "x64/$f" "$(x86_64-w64-mingw32-objdump -p "$dist/x64/$f" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')"
done
echo
echo "The 64-bit shim's export:"
x86_64-w64-mingw32-objdump -p "$dist/x64/UlvaneServiceConsoleHandler.dll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p'
echo "Its ordinal base: $(x86_64-w64-mingw32-objdump -p "$dist/x64/UlvaneServiceConsoleHandler.dll" | sed -n 's/^Export Address Table -- Ordinal Base //p')"
package_seconds=$((SECONDS - mark))

# The two lifecycles run at the same time, each in a prefix of its own.
mark=$SECONDS
bash "$root/scripts/wine.sh" run "$build/win/bin/service_lifecycle_demo.exe" >"$logs/demo.log" 2>&1 &
demo32=$!
ULVANE_WINE_TEMPLATE="$template64" bash "$root/scripts/wine.sh" run "$build/win64/bin/service_lifecycle_demo.exe" \
  >"$logs/demo-64.log" 2>&1 &
demo64=$!
rc32=0 rc64=0
wait $demo32 || rc32=$?
wait $demo64 || rc64=$?
echo
echo "== The service lifecycle under Wine's Service Control Manager"
cat "$logs/demo.log"
echo
echo "== The same with the 64-bit host and shim, under 64-bit Wine"
cat "$logs/demo-64.log"
demo_seconds=$((SECONDS - mark))

echo
echo "== Time: packages $setup_seconds s, build and Wine prefixes $build_seconds s, release $package_seconds s," \
  "demonstration $demo_seconds s; $((SECONDS - started)) s in all"
[ "$rc32" -eq 0 ] && [ "$rc64" -eq 0 ]
