#!/usr/bin/env bash
# Measures the CPU that the self-removal script uses while it waits for an
# executable that is still running, over a fixed window (10 s by default), in a
# fresh copy of the template prefix. Three runs, each in its own prefix:
#   idle     - only the locked executable (the prefix's own background cost)
#   bounded  - the script that startSelfRemoval writes (pause between tries)
#   spinning - the same retry loop without any pause, for comparison
# CPU is read from /proc for every Linux process of the prefix (the Wine
# processes and wineserver), sampled ten times a second so that short-lived
# children such as ping are counted too.
#   ULVANE_BUILD_DIR=... bash scripts/bench-removal-script.sh [seconds]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ULVANE_BUILD_DIR:-$root/build}
helper="$build/win/bin/self_removal_helper.exe"
template="$build/wine-template"
seconds=${1:-10}
[ -f "$helper" ] || { echo "no $helper (run scripts/build.sh)" >&2; exit 2; }
[ -f "$template/.ulvane-ready" ] || { echo "no template prefix at $template" >&2; exit 2; }

# Sums utime+stime of the prefix's processes over the window, in seconds.
sample_cpu() {
  python3 - "$WINEPREFIX" "$seconds" <<'PY'
import os, sys, time
prefix, seconds = sys.argv[1].encode(), float(sys.argv[2])
tick = os.sysconf("SC_CLK_TCK")
marker = b"WINEPREFIX=" + prefix + b"\0"
def snapshot():
    seen = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) == os.getpid():
            continue
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                if marker not in f.read() + b"\0":
                    continue
            with open(f"/proc/{pid}/stat", "rb") as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index(b"(") + 1:stat.rindex(b")")].decode(errors="replace")
        fields = stat[stat.rindex(b")") + 2:].split()
        seen[(pid, fields[19])] = (name, int(fields[11]) + int(fields[12]))  # key: pid + start time
    return seen
start = snapshot()
last = dict(start)
end = time.monotonic() + seconds
while time.monotonic() < end:
    last.update(snapshot())
    time.sleep(0.1)
per_name = {}
for key, (name, ticks) in last.items():
    used = ticks - start.get(key, (name, 0))[1]
    per_name[name] = per_name.get(name, 0) + used
total = sum(per_name.values()) / tick
detail = ", ".join(f"{n} {t / tick:.2f}" for n, t in sorted(per_name.items(), key=lambda x: -x[1]) if t)
print(f"{total:.2f} s CPU in {seconds:.0f} s ({100 * total / seconds:.1f}% of one core)  [{detail}]")
PY
}

run() {
  local kind=$1 work
  work=$(mktemp -d "${TMPDIR:-/tmp}/ulvane-bench.XXXXXX")
  cp -a "$template" "$work/prefix"
  export WINEPREFIX="$work/prefix" ULVANE_WINE_HOME="$work/home"
  . "$root/scripts/wine-env.sh"
  wineserver -p </dev/null >/dev/null 2>&1
  wine wineboot </dev/null >/dev/null 2>&1
  local dir="$WINEPREFIX/drive_c/bench & 100% dir"
  mkdir -p "$dir"
  cp "$helper" "$dir/UlvaneUninstall.exe"
  local exe='C:\bench & 100% dir\UlvaneUninstall.exe'
  local linger=$(( (seconds + 20) * 1000 ))
  case $kind in
    bounded)
      wine "$exe" "$linger" </dev/null >/dev/null 2>&1 & ;;
    idle|spinning)
      wine "$exe" "$linger" --no-script </dev/null >/dev/null 2>&1 & ;;
  esac
  sleep 2
  if [ "$kind" = spinning ]; then
    printf '%s\r\n' '@echo off' ':loop' 'del "C:\bench & 100%% dir\UlvaneUninstall.exe" >nul 2>nul' \
      'if exist "C:\bench & 100%% dir\UlvaneUninstall.exe" goto loop' >"$WINEPREFIX/drive_c/spin.bat"
    wine cmd /c 'C:\spin.bat' </dev/null >/dev/null 2>&1 &
    sleep 1
  fi
  printf '%-9s ' "$kind"
  sample_cpu
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  wait 2>/dev/null
  rm -rf "$work"
}

run idle
run bounded
run spinning
