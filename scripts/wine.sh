#!/usr/bin/env bash
# Wine for the tests, the benchmarks and the lifecycle demo: headless, quiet,
# and never touching $HOME.
#
#   wine.sh template DIR [win64]  make the template prefix that every run copies:
#                                 null graphics driver, 32-bit (a 64-bit one, which
#                                 runs both kinds of program, with win64); a
#                                 complete one is kept
#   wine.sh run PROGRAM [ARGS]    run one Windows program in a fresh copy of the
#                                 template, so that it has its own Service Control
#                                 Manager, registry and C: drive; exits with its code.
#                                 A test program asked only to list its cases
#                                 (--gtest_list_tests first) runs in the listing
#                                 prefix instead (see list_cases)
#
# The cross tree's CMAKE_CROSSCOMPILING_EMULATOR is "wine.sh run", so CTest runs
# every Wine test (and lists its cases) through it. "run" reads:
#   ULVANE_WINE_TEMPLATE  the template prefix (default: build/wine-template here)
#   ULVANE_WINE_KEEPER    program started first (default: desktop_keeper.exe beside
#                         PROGRAM, when there): it keeps Wine's desktop alive
#                         between windows and hosts the Program Manager DDE server
#   ULVANE_WINE_VERSION   Windows version for Wine to report (e.g. win2k)
#   ULVANE_WINE_KEEP      when set, keep the prefix afterwards and say where
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# A quiet Wine on prefix $1, with $2 as HOME (Wine writes there otherwise).
use_prefix() {
  export WINEPREFIX=$1 HOME=$2
  export WINEDEBUG=-all DISPLAY=
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
  mkdir -p "$HOME"
}

make_template() {
  local template=${1:?usage: wine.sh template DIR [win64]} arch=${2:-win32}
  mkdir -p "$(dirname "$template")"
  template="$(cd "$(dirname "$template")" && pwd)/$(basename "$template")"
  # A template from before the stock PATH below is made again.
  [ -f "$template/.ulvane-ready" ] && grep -qs OpenSSH "$template/system.reg" && return 0
  rm -rf "$template" "$template.home" "$template.listing" "$template.listing.home"
  # 32-bit unless asked, even where wine64 is installed.
  export WINEARCH=$arch
  use_prefix "$template" "$template.home"
  wineboot </dev/null >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1 || return 1
  # The system PATH of a stock Windows 10 or later, which ends in a backslash:
  # every service and program of a run gets it. Set here, since services.exe
  # reads it once, as the prefix boots.
  wine reg add 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v PATH /t REG_EXPAND_SZ \
    /d '%SystemRoot%\system32;%SystemRoot%;%SystemRoot%\System32\Wbem;%SystemRoot%\System32\WindowsPowerShell\v1.0\;%SystemRoot%\System32\OpenSSH\' \
    /f </dev/null >/dev/null 2>&1 || return 1
  # The Windows version is set per run (ULVANE_WINE_VERSION), not here.
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  touch "$template/.ulvane-ready"
}

# A copy of prefix $1 at $2. Wine's system directories hold only the programs
# and libraries it installed, which nothing run here writes: their files are
# hard links to the template's, the rest (registry, drive C:) is copied. A
# whole copy would write 0.6 GB (1.3 GB for a 64-bit prefix) for every case.
copy_prefix() {
  local from=$1 to=$2 system
  mkdir -p "$to" || return 1
  tar -C "$from" --exclude=./drive_c/windows/system32 --exclude=./drive_c/windows/syswow64 -cf - . |
    tar -C "$to" -xf - || return 1
  for system in system32 syswow64; do
    if [ -d "$from/drive_c/windows/$system" ]; then
      cp -al "$from/drive_c/windows/$system" "$to/drive_c/windows/" || return 1
    fi
  done
}

# CTest lists the cases of every test program one after another before it
# starts any case (DISCOVERY_MODE PRE_TEST), so a listing in a fresh prefix
# (about 2.5 s each, more under load) would hold up a whole phase for a minute
# or two. A listing only prints the cases' names, so every listing runs in one
# copy of the template kept beside it, whose server stays up for 30 s after
# the last one (a listing then takes about 0.1 s); a lock keeps two CTest runs
# from making it at the same time.
list_cases() {
  local template=$1 program=$2
  shift 2
  local listing=$template.listing
  (
    flock 9 || exit 2
    if [ ! -f "$listing/.ulvane-listing" ]; then
      rm -rf "$listing" "$listing.home"
      copy_prefix "$template" "$listing" || exit 2
      touch "$listing/.ulvane-listing"
    fi
    use_prefix "$listing" "$listing.home"
    # Started detached (see run_program), and without the lock, which the
    # server would hold for as long as it lives; booted only when it is new.
    if wineserver -p30 </dev/null >/dev/null 2>&1 9>&-; then
      wine wineboot </dev/null >/dev/null 2>&1 9>&-
    fi
    wine "$program" "$@" </dev/null 9>&-
  ) 9>"$template.listing.lock"
}

run_program() {
  local program=${1:?usage: wine.sh run PROGRAM [ARGS...]}
  local template=${ULVANE_WINE_TEMPLATE:-$root/build/wine-template}
  local keeper=${ULVANE_WINE_KEEPER-$(dirname "$program")/desktop_keeper.exe}
  if [ ! -f "$template/.ulvane-ready" ]; then
    echo "wine.sh: no template prefix at $template (make one: bash scripts/wine.sh template $template)" >&2
    return 2
  fi
  if [ "${2:-}" = --gtest_list_tests ]; then
    list_cases "$template" "$@"
    return
  fi
  local work
  work=$(mktemp -d "${TMPDIR:-/tmp}/ulvane-wine.XXXXXX") || return 2
  copy_prefix "$template" "$work/prefix" || { rm -rf "$work"; return 2; }
  use_prefix "$work/prefix" "$work/home"

  # Wine's background processes (server, services.exe, desktop) inherit the
  # stdio of whoever starts them; started here detached, they cannot hold
  # CTest's pipes open.
  wineserver -p </dev/null >/dev/null 2>&1
  if [ -n "${ULVANE_WINE_VERSION:-}" ]; then
    wine reg add 'HKCU\Software\Wine' /v Version /d "$ULVANE_WINE_VERSION" /f </dev/null >/dev/null 2>&1
  fi
  wine wineboot </dev/null >/dev/null 2>&1
  if [ -n "$keeper" ] && [ -f "$keeper" ]; then
    wine "$keeper" </dev/null >/dev/null 2>&1 &
    # The keeper makes its marker once its window and DDE server exist.
    for _ in $(seq 1 100); do
      [ -f "$WINEPREFIX/drive_c/ulvane-keeper.ready" ] && break
      sleep 0.05
    done
  fi

  wine "$@"
  local rc=$?

  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  if [ -n "${ULVANE_WINE_KEEP:-}" ]; then
    echo "wine.sh: prefix kept at $WINEPREFIX" >&2
  else
    rm -rf "$work"
  fi
  return $rc
}

case ${1:-} in
  template) shift; make_template "$@" ;;
  run) shift; run_program "$@" ;;
  *) echo "usage: wine.sh template DIR [win64] | wine.sh run PROGRAM [ARGS...]" >&2; exit 2 ;;
esac
