#!/usr/bin/env bash
# Runs one Windows program under Wine in a fresh copy of the template prefix, so
# that every test has its own Service Control Manager, registry and C: drive.
#
# Wine's background processes inherit the stdio of whoever starts them, so the
# server, services.exe and the desktop are started here with stdio detached before
# the program runs; otherwise CTest would wait on their pipes.
#
# ULVANE_WINE_TEMPLATE  template prefix (made by wine-template.sh)
# ULVANE_WINE_KEEPER    optional test helper started first: it keeps the desktop
#                       alive and hosts the shell's Program Manager DDE server
# ULVANE_WINE_VERSION   optional Windows version for Wine to report (e.g. win2k)
# ULVANE_WINE_KEEP      keep the prefix afterwards (for debugging) when set
set -u
here=$(cd "$(dirname "$0")" && pwd)
template=${ULVANE_WINE_TEMPLATE:-$here/../build/wine-template}
if [ ! -f "$template/.ulvane-ready" ]; then
  echo "wine-run.sh: no template prefix at $template (run scripts/wine-template.sh)" >&2
  exit 2
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/ulvane-wine.XXXXXX")
cp -a "$template" "$work/prefix"
export WINEPREFIX="$work/prefix" ULVANE_WINE_HOME="$work/home"
. "$here/wine-env.sh"

wineserver -p </dev/null >/dev/null 2>&1
if [ -n "${ULVANE_WINE_VERSION:-}" ]; then
  wine reg add 'HKCU\Software\Wine' /v Version /d "$ULVANE_WINE_VERSION" /f </dev/null >/dev/null 2>&1
fi
wine wineboot </dev/null >/dev/null 2>&1
if [ -n "${ULVANE_WINE_KEEPER:-}" ] && [ -f "$ULVANE_WINE_KEEPER" ]; then
  wine "$ULVANE_WINE_KEEPER" </dev/null >/dev/null 2>&1 &
  # The keeper creates its ready marker once its window and DDE server exist.
  for _ in $(seq 1 100); do
    [ -f "$WINEPREFIX/drive_c/ulvane-keeper.ready" ] && break
    sleep 0.05
  done
fi

wine "$@"
rc=$?

wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
if [ -n "${ULVANE_WINE_KEEP:-}" ]; then
  echo "wine-run.sh: prefix kept at $WINEPREFIX" >&2
else
  rm -rf "$work"
fi
exit $rc
