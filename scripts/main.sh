#!/usr/bin/env bash
# The main job: installs what is missing, builds the Windows deliverables, puts
# them in dist/ (the 64-bit host and shim in dist/x64/) with a sample settings
# file and a zip of both flavours, then shows the service lifecycle under Wine
# (install, start, status, stop, remove) with the stand-in server manager in
# the JVM's place. Safe to run twice.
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
# The 64-bit flavour, for 64-bit Java: the same file names, beside a copy of
# the same settings file. The uninstaller is one 32-bit program for both.
shipped64="UlvaneWinservice.exe UlvaneServiceConsoleHandler.dll"
mkdir -p "$dist/x64"
for f in $shipped64; do
  cp "$build/win64/bin/$f" "$dist/x64/"
done
cp "$root/host/UlvaneWinservice.ini" "$dist/x64/UlvaneWinservice.ini"
(cd "$dist" && zip -q ulvane-windows.zip $shipped UlvaneWinservice.ini \
  $(for f in $shipped64 UlvaneWinservice.ini; do echo "x64/$f"; done))
echo "dist/:"
ls -l "$dist" "$dist/x64"
echo
echo "Imported DLLs:"
for f in $shipped; do
  printf '  %-38s %s\n' "$f" "$(i686-w64-mingw32-objdump -p "$dist/$f" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')"
done
for f in $shipped64; do
  printf '  %-38s %s\n' "x64/$f" "$(x86_64-w64-mingw32-objdump -p "$dist/x64/$f" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')"
done
echo
echo "The 64-bit shim's export:"
x86_64-w64-mingw32-objdump -p "$dist/x64/UlvaneServiceConsoleHandler.dll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p'
echo "Its ordinal base: $(x86_64-w64-mingw32-objdump -p "$dist/x64/UlvaneServiceConsoleHandler.dll" | sed -n 's/^Export Address Table -- Ordinal Base //p')"
echo
echo "== The service lifecycle under Wine's Service Control Manager"
bash "$root/scripts/wine.sh" run "$build/win/bin/service_lifecycle_demo.exe"
echo
echo "== The same with the 64-bit host and shim, under 64-bit Wine"
bash "$root/scripts/wine.sh" template "$build/wine-template-64" win64
ULVANE_WINE_TEMPLATE="$build/wine-template-64" bash "$root/scripts/wine.sh" run "$build/win64/bin/service_lifecycle_demo.exe"
