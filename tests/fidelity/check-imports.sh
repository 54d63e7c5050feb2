#!/usr/bin/env bash
# Fails when a built Windows file imports a DLL outside the allowed set, or a
# function that the reviewed lists do not hold: every entry of a list is a
# function that the oldest Windows of the flavour exports, with the reason we
# use it (windows2000-imports.txt; the 64-bit flavour adds xp-x64-imports.txt).
# usage: check-imports.sh ALLOWED-LIST[:ALLOWED-LIST...] FILE...
set -u
IFS=: read -r -a lists <<<"$1"
shift
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
allowed_dlls="kernel32.dll advapi32.dll user32.dll shell32.dll wsock32.dll ws2_32.dll msvcrt.dll"
status=0
for file in "$@"; do
  if [ ! -f "$file" ]; then
    echo "missing: $file"
    status=1
    continue
  fi
  imports=$("$objdump" -p "$file" | awk '
    /^[ \t]*DLL Name:/ { dll = tolower($3); inside = 1; next }
    inside && /^[ \t]*$/ { inside = 0; next }
    inside && $1 ~ /^[0-9a-f]+$/ && NF >= 3 { print dll, $3 }
    inside && $1 ~ /^[0-9a-f]+$/ && NF == 2 { print dll, "ordinal-" $2 }')
  count=0
  while read -r dll fn; do
    [ -n "$dll" ] || continue
    count=$((count + 1))
    case " $allowed_dlls " in
      *" $dll "*) ;;
      *) echo "$(basename "$file"): imports from $dll, which is not allowed ($fn)"; status=1; continue ;;
    esac
    if ! awk -v d="$dll" -v f="$fn" 'tolower($1) == d && $2 == f { found = 1 } END { exit !found }' "${lists[@]}"; then
      echo "$(basename "$file"): $dll $fn is not on the reviewed list"
      status=1
    fi
  done <<<"$imports"
  [ "$count" -gt 0 ] || { echo "$(basename "$file"): no imports read"; status=1; }
  echo "$(basename "$file"): $count imports checked"
done
exit $status
