#!/usr/bin/env bash
# Makes the release from built trees: DIST/ holds the 32-bit files, a sample
# settings file and readme.txt; DIST/x64/ the 64-bit host and shim with the
# same settings; DIST/ulvane-windows.zip holds all of it.
#   package.sh DIST      (reads ULVANE_BUILD_DIR/win/bin and win64/bin, default build/)
# Signing: when ULVANE_SIGNING_CERT and ULVANE_SIGNING_KEY name a code-signing
# certificate (PEM or DER, the chain may follow it) and its private key, every
# shipped file is signed with osslsigncode (SHA-256) before it is zipped, and
# each signature is verified against ULVANE_SIGNING_CA (default: the system's
# certificate authorities). Optional: ULVANE_SIGNING_PASSWORD_FILE, a file
# holding the key's password (never given on a command line), and
# ULVANE_SIGNING_TIMESTAMP_URL, a time-stamping service, so that signatures
# outlive the certificate. Without a certificate nothing is signed.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ULVANE_BUILD_DIR:-$root/build}
dist=${1:?usage: package.sh DIST}

shipped="UlvaneWinservice.exe UlvaneServiceConsoleHandler.dll UlvaneUninstall.exe append_uninstall_data.exe"
shipped64="UlvaneWinservice.exe UlvaneServiceConsoleHandler.dll"
cert=${ULVANE_SIGNING_CERT:-} key=${ULVANE_SIGNING_KEY:-}
if [ -n "$cert$key" ] && { [ ! -f "$cert" ] || [ ! -f "$key" ]; }; then
  echo "package.sh: ULVANE_SIGNING_CERT and ULVANE_SIGNING_KEY must both name files" >&2
  exit 1
fi

rm -rf "$dist"
mkdir -p "$dist/x64"
for f in $shipped; do cp "$build/win/bin/$f" "$dist/"; done
for f in $shipped64; do cp "$build/win64/bin/$f" "$dist/x64/"; done
# The sample settings and the readme in CR LF: Notepad before Windows 10 shows
# a file of LF alone as one line.
sed -e 's/\r$//' -e 's/$/\r/' "$root/host/UlvaneWinservice.ini" >"$dist/UlvaneWinservice.ini"
cp "$dist/UlvaneWinservice.ini" "$dist/x64/UlvaneWinservice.ini"
# The readme with the version the build gave the files.
version=$(sed -n 's/^#define ULVANE_VERSION "\(.*\)"$/\1/p' "$build/win/generated/ulvane_version.h")
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$root/docs/release-readme.txt" >"$dist/readme.txt"

files="$shipped $(for f in $shipped64; do echo "x64/$f"; done)"
if [ -n "$cert" ]; then
  sign=(-certs "$cert" -key "$key" -h sha256 -n Ulvane)
  [ -z "${ULVANE_SIGNING_PASSWORD_FILE:-}" ] || sign+=(-readpass "$ULVANE_SIGNING_PASSWORD_FILE")
  [ -z "${ULVANE_SIGNING_TIMESTAMP_URL:-}" ] || sign+=(-ts "$ULVANE_SIGNING_TIMESTAMP_URL")
  verify=()
  [ -z "${ULVANE_SIGNING_CA:-}" ] || verify+=(-CAfile "$ULVANE_SIGNING_CA")
  for f in $files; do
    osslsigncode sign "${sign[@]}" -in "$dist/$f" -out "$dist/$f.signed" >/dev/null
    chmod --reference="$dist/$f" "$dist/$f.signed"
    mv "$dist/$f.signed" "$dist/$f"
    if ! osslsigncode verify "${verify[@]}" -in "$dist/$f" >"$dist/verify.log" 2>&1; then
      cat "$dist/verify.log" >&2
      echo "package.sh: the signature of $f does not verify" >&2
      exit 1
    fi
    echo "signed and verified: $f"
  done
  rm -f "$dist/verify.log"
fi

(cd "$dist" && zip -q -X ulvane-windows.zip $files UlvaneWinservice.ini x64/UlvaneWinservice.ini readme.txt)
