#!/usr/bin/env bash
# The main job: installs what is missing, builds the Windows deliverables, puts
# them in dist/ with a sample settings file and a zip, then shows the service
# lifecycle under Wine (install, start, status, stop, remove) with the stand-in
# server manager in the JVM's place. Safe to run twice.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ULVANE_BUILD_DIR:-$root/build}
export ULVANE_BUILD_DIR="$build" ULVANE_WINE_TEMPLATE="$build/wine-template"

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
bash "$root/scripts/wine.sh" template "$ULVANE_WINE_TEMPLATE"

dist="$root/dist"
shipped="UlvaneWinservice.exe UlvaneServiceConsoleHandler.dll UlvaneUninstall.exe append_uninstall_data.exe"
rm -rf "$dist"
mkdir -p "$dist"
for f in $shipped; do
  cp "$build/win/bin/$f" "$dist/"
done
cp "$root/host/UlvaneWinservice.ini" "$dist/UlvaneWinservice.ini"
(cd "$dist" && zip -q ulvane-windows.zip $shipped UlvaneWinservice.ini)
echo "dist/:"
ls -l "$dist"
echo
echo "Imported DLLs:"
for f in $shipped; do
  printf '  %-34s %s\n' "$f" "$(i686-w64-mingw32-objdump -p "$dist/$f" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')"
done
echo
echo "== The service lifecycle under Wine's Service Control Manager"
bash "$root/scripts/wine.sh" run "$build/win/bin/service_lifecycle.exe"
