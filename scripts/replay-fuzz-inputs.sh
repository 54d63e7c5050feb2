#!/usr/bin/env bash
# Runs a libFuzzer target once over every input file in the given directories
# (a README.md there is not an input). Fails when any input crashes it.
set -eu
fuzzer=$1
shift
inputs=()
for dir in "$@"; do
  [ -d "$dir" ] || continue
  while IFS= read -r -d '' f; do inputs+=("$f"); done < <(find "$dir" -type f ! -name README.md -print0 | sort -z)
done
[ ${#inputs[@]} -gt 0 ] || { echo "no inputs in $*" >&2; exit 1; }
log=$(mktemp "${TMPDIR:-/tmp}/ulvane-replay.XXXXXX")
set +e
"$fuzzer" -runs=1 "${inputs[@]}" >"$log" 2>&1
rc=$?
set -e
if [ $rc -eq 0 ]; then
  echo "replayed ${#inputs[@]} inputs, none crashed"
else
  grep -vE '^(Running: |Executed .* in [0-9]+ ms$)' "$log" | tail -n 60
fi
rm -f "$log"
exit $rc
