#!/usr/bin/env bash
# Runs a libFuzzer target for a bounded time over a copy of its seed corpus, and
# keeps any crash it finds under build/fuzz-crashes for a regression case.
set -eu
fuzzer=$1 corpus=$2 seconds=${3:-30}
name=$(basename "$fuzzer")
work=$(mktemp -d "${TMPDIR:-/tmp}/ulvane-fuzz.XXXXXX")
mkdir -p "$work/corpus"
cp -r "$corpus"/. "$work/corpus/" 2>/dev/null || true
crashes=${ULVANE_FUZZ_CRASH_DIR:-$(dirname "$fuzzer")/fuzz-crashes}
mkdir -p "$crashes"
set +e
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$crashes/$name-" "$work/corpus" 2>"$work/log"
rc=$?
set -e
grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|==[0-9]+==ERROR)' "$work/log" || tail -n 20 "$work/log"
[ $rc -eq 0 ] || tail -n 40 "$work/log"
rm -rf "$work"
exit $rc
