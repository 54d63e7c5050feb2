#!/usr/bin/env bash
# The release as scripts/package.sh makes it from the built trees.
#   release-test.sh BUILD_DIR plain    no certificate: the zip holds readme.txt
#                                      and what it names, and every shipped file
#                                      is exactly the built one
#   release-test.sh BUILD_DIR signed   a throwaway self-signed certificate: every
#                                      shipped file, in dist/ and in the zip, is
#                                      signed and verifies; a signature that does
#                                      not verify against the given authority
#                                      fails the release; the released
#                                      uninstaller given data by the released
#                                      tool still verifies
# Exits 77 (skipped) when the 64-bit tree is not built beside the 32-bit one.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: release-test.sh BUILD_DIR plain|signed}" && pwd)
mode=${2:?usage: release-test.sh BUILD_DIR plain|signed}
files="UlvaneWinservice.exe UlvaneServiceConsoleHandler.dll UlvaneUninstall.exe append_uninstall_data.exe
  x64/UlvaneWinservice.exe x64/UlvaneServiceConsoleHandler.dll"
if [ ! -f "$build/win64/bin/UlvaneWinservice.exe" ]; then
  echo "no 64-bit tree at $build/win64: skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "$*"; status=1; }
built() { case $1 in x64/*) echo "$build/win64/bin/${1#x64/}" ;; *) echo "$build/win/bin/$1" ;; esac; }

if [ "$mode" = plain ]; then
  env -u ULVANE_SIGNING_CERT -u ULVANE_SIGNING_KEY ULVANE_BUILD_DIR="$build" \
    bash "$root/scripts/package.sh" "$work/dist" || { echo "package.sh failed"; exit 1; }
  python3 "$here/check-release.py" "$work/dist/ulvane-windows.zip" || status=1
  for f in $files; do
    cmp -s "$(built "$f")" "$work/dist/$f" || fail "$f is not the built file"
  done
  exit $status
fi

# A certificate for code signing, valid for a day, and a second one that did
# not sign anything.
for name in signer stranger; do
  openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Ulvane test $name" \
    -addext extendedKeyUsage=codeSigning -keyout "$work/$name.key" -out "$work/$name.pem" 2>/dev/null ||
    { echo "openssl could not make a certificate"; exit 1; }
done
ULVANE_BUILD_DIR="$build" ULVANE_SIGNING_CERT="$work/signer.pem" ULVANE_SIGNING_KEY="$work/signer.key" \
  ULVANE_SIGNING_CA="$work/signer.pem" bash "$root/scripts/package.sh" "$work/dist" ||
  { echo "package.sh failed to sign"; exit 1; }
mkdir "$work/unzipped"
(cd "$work/unzipped" && python3 -m zipfile -e "$work/dist/ulvane-windows.zip" .)
for f in $files; do
  for copy in "$work/dist/$f" "$work/unzipped/$f"; do
    if osslsigncode verify -CAfile "$work/signer.pem" -in "$copy" >"$work/verify.log" 2>&1; then
      echo "${copy#$work/}: signature verifies"
    else
      cat "$work/verify.log"
      fail "${copy#$work/}: no signature that verifies"
    fi
  done
  cmp -s "$(built "$f")" "$work/dist/$f" && fail "$f was left unsigned"
done
# The released tool gives the released uninstaller the shipped installation's
# data, under Wine, as an installer does: it still verifies, with no warning.
cp "$work/dist/UlvaneUninstall.exe" "$work/installed.exe"
winpath() { echo "Z:${1//\//\\}"; }
if ! bash "$root/scripts/wine.sh" run "$work/dist/append_uninstall_data.exe" "$(winpath "$work/installed.exe")" \
  "$(winpath "$root/tests/uninstall/fixtures/shipped_install.txt")" >"$work/append.log" 2>&1; then
  cat "$work/append.log"
  fail "the released tool could not give the signed uninstaller its data"
elif ! grep -q "inside the signature" "$work/append.log"; then
  cat "$work/append.log"
  fail "the released tool did not place the data inside the signature"
elif ! osslsigncode verify -CAfile "$work/signer.pem" -in "$work/installed.exe" >"$work/verify.log" 2>&1 ||
  grep -qi warning "$work/verify.log"; then
  cat "$work/verify.log"
  fail "the signed uninstaller given its data does not verify cleanly"
else
  echo "UlvaneUninstall.exe with the shipped data: signature verifies"
fi
if ULVANE_BUILD_DIR="$build" ULVANE_SIGNING_CERT="$work/signer.pem" ULVANE_SIGNING_KEY="$work/signer.key" \
  ULVANE_SIGNING_CA="$work/stranger.pem" bash "$root/scripts/package.sh" "$work/refused" >/dev/null 2>&1; then
  fail "a release whose signatures do not verify against the authority given was made"
fi
exit $status
