#!/usr/bin/env bash
# Every benchmark: builds what they need in the cross tree, runs each benchmark
# program under Wine in a fresh prefix and prints one table,
#   figure | this project | baseline | ratio | target
# where ratio is this project / baseline and target the most that ratio should
# be. Figures are printed, never asserted. See docs/testing.md.
#   bash scripts/bench.sh
#
# A benchmark program prints its figures as lines
#   BENCH<TAB>figure (unit)<TAB>this project<TAB>baseline<TAB>target max ratio
# and may ask for a CPU reading, which only Linux can take under Wine:
#   CPU-METER<TAB>seconds<TAB>WINEPREFIX<TAB>image name, or * for every process
# answered in <WINEPREFIX>/drive_c/ulvane-cpu-meter.txt (tests/bench/bench_report.h).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ULVANE_BUILD_DIR:-$root/build}
export ULVANE_BUILD_DIR="$build" ULVANE_WINE_TEMPLATE="$build/wine-template"
deliverables="UlvaneWinservice.exe UlvaneUninstall.exe UlvaneServiceConsoleHandler.dll"

bash "$root/scripts/setup.sh"
bash "$root/scripts/wine.sh" template "$ULVANE_WINE_TEMPLATE"
work=$(mktemp -d "${TMPDIR:-/tmp}/ulvane-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
figures=$work/figures
: >"$figures"
missing=()

# The CPU seconds (user + system) that the processes of a prefix use over a
# window: every process whose environment names the prefix, or only those
# whose Windows image has the given name. Sampled ten times a second, so that
# short-lived processes (a script's ping) are counted too; a process is known
# by its pid and start time. bench.sh itself is not of the prefix.
prefix_ticks() {
  local prefix=$1 image=$2 environ pid arg0 stat
  local -a fields
  for environ in $(grep -lzxF "WINEPREFIX=$prefix" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    if [ "$image" != "*" ]; then
      arg0=
      IFS= read -r -d '' arg0 <"/proc/$pid/cmdline" 2>/dev/null || true
      arg0=${arg0##*\\}
      [ "${arg0,,}" = "${image,,}" ] || continue
    fi
    IFS= read -r stat <"/proc/$pid/stat" 2>/dev/null || continue
    read -ra fields <<<"${stat##*) }"
    echo "$pid:${fields[19]} $((fields[11] + fields[12]))"
  done
}

answer_cpu_meter() {
  local seconds prefix image key ticks total=0 end
  IFS=$'\t' read -r _ seconds prefix image <<<"$1"
  local -A first=() last=()
  while read -r key ticks; do first[$key]=$ticks; last[$key]=$ticks; done < <(prefix_ticks "$prefix" "$image")
  end=$(( ${EPOCHREALTIME/./} + seconds * 1000000 ))
  while [ "${EPOCHREALTIME/./}" -lt "$end" ]; do
    sleep 0.1
    while read -r key ticks; do last[$key]=$ticks; done < <(prefix_ticks "$prefix" "$image")
  done
  for key in "${!last[@]}"; do total=$((total + last[$key] - ${first[$key]:-0})); done
  awk -v t="$total" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.3f\n", t / hz }' \
    >"$prefix/drive_c/ulvane-cpu-meter.txt.part"
  mv "$prefix/drive_c/ulvane-cpu-meter.txt.part" "$prefix/drive_c/ulvane-cpu-meter.txt"
}

# Builds the targets, then runs the program under Wine: its figures are kept,
# its CPU meter requests answered, all else shown as it comes.
run_benchmark() {
  local program=$1 targets=$2 line before
  shift 2
  echo "== $program" >&2
  # shellcheck disable=SC2086 # the target list is meant to be split
  if ! bash "$root/scripts/build.sh" win $targets >"$work/build.log" 2>&1; then
    tail -n 20 "$work/build.log" >&2
    missing+=("$program (did not build)")
    return 0
  fi
  before=$(wc -l <"$figures")
  while IFS= read -r line; do
    line=${line%$'\r'}
    case $line in
      BENCH$'\t'*) printf '%s\n' "${line#BENCH$'\t'}" >>"$figures" ;;
      CPU-METER$'\t'*) answer_cpu_meter "$line" ;;
      *) printf '   %s\n' "$line" >&2 ;;
    esac
  done < <(bash "$root/scripts/wine.sh" run "$build/win/bin/$program.exe" "$@" 2>&1)
  [ "$(wc -l <"$figures")" -gt "$before" ] || missing+=("$program (printed no BENCH line)")
}

run_benchmark host_bench "host_bench desktop_keeper"
run_benchmark uninstall_bench "uninstall_bench desktop_keeper" 10000 100
run_benchmark removal_script_bench "removal_script_bench self_removal_helper desktop_keeper"

for f in $deliverables; do
  if bash "$root/scripts/build.sh" win "${f%.*}" >"$work/build.log" 2>&1; then
    printf '%s size (bytes)\t%s\t65536\t1.00\n' "$f" "$(stat -c %s "$build/win/bin/$f")" >>"$figures"
  else
    missing+=("$f (did not build)")
  fi
done

echo
awk -F'\t' '
  function number(v) { return v ~ /^[0-9]+(\.[0-9]+)?$/ }
  {
    row[NR, 1] = $1; row[NR, 2] = $2; row[NR, 3] = $3; row[NR, 5] = $4
    row[NR, 4] = number($2) && number($3) && $3 + 0 > 0 ? sprintf("%.2f", $2 / $3) : "-"
  }
  END {
    split("figure|this project|baseline|ratio|target", title, "|")
    for (c = 1; c <= 5; c++) width[c] = length(title[c])
    for (r = 1; r <= NR; r++)
      for (c = 1; c <= 5; c++) if (length(row[r, c]) > width[c]) width[c] = length(row[r, c])
    line = sprintf("%-" width[1] "s", title[1])
    for (c = 2; c <= 5; c++) line = line sprintf("  %" width[c] "s", title[c])
    print line
    rule = ""
    for (i = 0; i < length(line); i++) rule = rule "-"
    print rule
    for (r = 1; r <= NR; r++) {
      line = sprintf("%-" width[1] "s", row[r, 1])
      for (c = 2; c <= 5; c++) line = line sprintf("  %" width[c] "s", row[r, c])
      print line
    }
  }' "$figures"
for m in "${missing[@]}"; do echo "missing: $m"; done
