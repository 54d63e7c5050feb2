#!/usr/bin/env bash
# Builds the native tree and runs every libFuzzer target at once, each for
# [seconds] (default 600) over its seed corpus, as CTest runs them for
# ULVANE_FUZZ_SECONDS. Crash inputs are kept in <native tree>/bin/fuzz-crashes;
# each fuzzer's figures are in <native tree>/fuzz-logs. Exits non-zero when any
# fuzzer found a crash.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ULVANE_BUILD_DIR:-$root/build}
seconds=${1:-600}
native=$build/native
cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$native" -j "${ULVANE_JOBS:-$(nproc)}"
logs=$native/fuzz-logs
mkdir -p "$logs"

# Each fuzzer's CTest command, with its time replaced.
mapfile -t commands < <(cd "$native" && ctest -L fuzz --show-only=json-v1 | python3 -c '
import json, shlex, sys
for test in json.load(sys.stdin)["tests"]:
    command = test["command"][:-1] + [sys.argv[1]]
    print(test["name"] + " " + shlex.join(command))
' "$seconds")
[ ${#commands[@]} -gt 0 ] || { echo "no fuzzers in $native" >&2; exit 1; }

pids=()
names=()
for entry in "${commands[@]}"; do
  name=${entry%% *}
  eval "set -- ${entry#* }"
  "$@" >"$logs/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
echo "running ${#pids[@]} fuzzers for $seconds s each; logs in $logs"
status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then result=ok; else result=FAILED; status=1; fi
  units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/${names[$i]}.log")
  echo "${names[$i]}: $result, ${units:-?} executions"
done
exit $status
