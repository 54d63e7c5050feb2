#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the trees, then runs three
# CTest phases at the same time, each in a tree of its own and writing its own
# log: the native tree (unit tests, fuzzers and their kept inputs, ASan/UBSan),
# the 32-bit cross tree (the real Windows binaries under Wine, every case as
# Windows 2000 and as Windows 10) and the 64-bit one (the 64-bit host and shim
# under 64-bit Wine, every case as the oldest 64-bit Windows and as Windows
# 10; the versions are set per case, see tests/CMakeLists.txt). Each phase's
# output is printed whole as it ends, then
# one summary. Safe to run twice. Exits non-zero when any test fails. See
# docs/testing.md.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ULVANE_BUILD_DIR:-$root/build}
export ULVANE_BUILD_DIR="$build" ULVANE_WINE_TEMPLATE="$build/wine-template"
jobs=${ULVANE_JOBS:-$(nproc)}
# The cores are split so that no phase starves: the fuzzers are CPU-bound for
# their whole time, so the native phase runs on a third of the cores. The Wine
# cases mostly wait (on the SCM, on the host's time-outs), and the long ones
# (half a minute to three minutes, a dozen in each tree with both Windows
# versions) hold a place each while they sleep: with one place per core the
# short cases would have three places left on 15 cores. So each Wine phase
# runs twice as many cases at once as there are cores, and never fewer than 4.
native_jobs=$(( jobs / 3 > 0 ? jobs / 3 : 1 ))
wine_jobs=$(( 2 * jobs > 4 ? 2 * jobs : 4 ))

started=$SECONDS
bash "$root/scripts/setup.sh"
# The template prefixes are made while the trees build.
bash "$root/scripts/wine.sh" template "$ULVANE_WINE_TEMPLATE" &
template32=$!
bash "$root/scripts/wine.sh" template "$build/wine-template-64" win64 &
template64=$!
bash "$root/scripts/build.sh"
wait $template32
wait $template64

logs=$build/test-logs
rm -rf "$logs"
mkdir -p "$logs"
declare -A phase_of=() began=()
phases=()

# start_phase NAME TREE JOBS [VAR=VALUE...]: ctest in build/TREE, in the background.
start_phase() {
  local name=$1 tree=$2 n=$3
  shift 3
  (cd "$build/$tree" && env "$@" ctest -j "$n" --output-on-failure) >"$logs/$name.log" 2>&1 &
  phase_of[$!]=$name
  began[$name]=$SECONDS
  phases+=("$name")
}

start_phase native native "$native_jobs"
start_phase win32 win "$wine_jobs"
start_phase win64 win64 "$wine_jobs" ULVANE_WINE_TEMPLATE="$build/wine-template-64"

declare -A status_of=() seconds_of=()
status=0
while [ ${#status_of[@]} -lt ${#phases[@]} ]; do
  rc=0
  wait -n -p done_pid || rc=$?
  name=${phase_of[$done_pid]}
  status_of[$name]=$rc
  seconds_of[$name]=$(( SECONDS - began[$name] ))
  [ "$rc" -eq 0 ] || status=1
  echo "== $name (exit $rc, ${seconds_of[$name]} s)"
  cat "$logs/$name.log"
  echo
done

# Where each fuzzer got to: its final coverage, features and corpus.
echo "== fuzzers"
awk '/^[0-9]+\/[0-9]+ Test: / { test = $3 } /DONE +cov:/ { sub(/^.*DONE +/, ""); printf "  %-26s %s\n", test, $0 }' \
  "$build/native/Testing/Temporary/LastTest.log" 2>/dev/null || true
echo

# A phase's longest case and its time, from CTest's line for each case
# ("  3/264 Test  #58: NAME .....   Passed   43.97 sec"): a phase should take
# little more than that.
longest_case() {
  awk '/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: .* sec$/ {
    secs = $(NF - 1); name = $0
    sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", name); sub(/ \.+ .*$/, "", name)
    if (secs + 0 > max + 0) { max = secs; longest = name }
  } END { if (longest != "") print max, longest; else print "? -" }' "$1"
}

echo "== summary"
printf '%-8s %6s %7s %7s %8s %8s  %s\n' phase tests passed failed seconds longest "longest case"
all_passed=0 all_failed=0
for name in "${phases[@]}"; do
  # CTest's closing line: "N% tests passed, F tests failed out of T".
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$logs/$name.log" | tail -1 || true)
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  failed=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  if [ -z "$line" ]; then total=?; failed=?; passed=?; else passed=$(( total - failed )); fi
  read -r longest_seconds longest_name < <(longest_case "$logs/$name.log")
  printf '%-8s %6s %7s %7s %8s %8s  %s\n' "$name" "$total" "$passed" "$failed" "${seconds_of[$name]}" \
    "$longest_seconds" "$longest_name"
  all_passed=$(( all_passed + ${passed//\?/0} ))
  all_failed=$(( all_failed + ${failed//\?/0} ))
done
echo "total: $all_passed passed, $all_failed failed"
echo "wall time of the whole run: $(( SECONDS - started )) s (logs in $logs)"
exit $status
