#!/usr/bin/env bash
# Creates the template Wine prefix that every test run copies: a 32-bit prefix with
# the null graphics driver. Safe to run twice: an existing, complete template is kept.
set -eu
template=${1:?usage: wine-template.sh DIR}
mkdir -p "$(dirname "$template")"
template="$(cd "$(dirname "$template")" && pwd)/$(basename "$template")"
if [ -f "$template/.ulvane-ready" ]; then exit 0; fi
rm -rf "$template" "$template.home"
export WINEPREFIX="$template" WINEARCH=win32 ULVANE_WINE_HOME="$template.home"
. "$(dirname "$0")/wine-env.sh"
wineboot </dev/null >/dev/null 2>&1 || true
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
# Windows 2000 mode is asked for per run (ULVANE_WINE_VERSION), not baked in here.
wineserver -k || true
wineserver -w || true
touch "$template/.ulvane-ready"
