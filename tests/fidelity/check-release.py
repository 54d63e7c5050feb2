#!/usr/bin/env python3
"""Checks the release zip: it holds readme.txt, plain ASCII text with CR LF line
ends that fits a page or two of 80 columns (a command to paste excepted); every file the readme names is in
the zip, and every file of the zip is named in the readme; the sample settings
files have CR LF line ends too.

usage: check-release.py ZIP
"""
import re
import sys
import zipfile

# Programs the readme speaks of that are not the product's.
OTHERS = {"java.exe"}


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    with zipfile.ZipFile(argv[1]) as z:
        entries = set(z.namelist())
        if "readme.txt" not in entries:
            print("the zip holds no readme.txt: %s" % sorted(entries))
            return 1
        readme = z.read("readme.txt")
        samples = {n: z.read(n) for n in ("UlvaneWinservice.ini", "x64/UlvaneWinservice.ini") if n in entries}
    faults = []
    for name, sample in sorted(samples.items()):
        if sample.count(b"\n") != sample.count(b"\r\n") or sample.count(b"\r") != sample.count(b"\r\n") \
                or not sample.endswith(b"\r\n"):
            faults.append("%s has line ends other than CR LF" % name)
    if any(b > 0x7E or (b < 0x20 and b not in (0x0D, 0x0A)) for b in readme):
        faults.append("the readme is not plain ASCII text")
    if readme.count(b"\n") != readme.count(b"\r\n") or readme.count(b"\r") != readme.count(b"\r\n"):
        faults.append("the readme has line ends other than CR LF")
    if not readme.endswith(b"\r\n"):
        faults.append("the readme's last line has no CR LF")
    lines = readme.decode("ascii", "replace").split("\r\n")
    if not 40 <= len(lines) <= 250:
        faults.append("the readme has %d lines, not a page or two" % len(lines))
    # A command to paste is kept on one line whatever its length: wrapped, it
    # breaks when pasted.
    faults += ["line %d is longer than 79 characters" % (i + 1) for i, l in enumerate(lines)
               if len(l) > 79 and not l.startswith("sc ")]
    if "@" in readme.decode("ascii", "replace"):
        faults.append("the readme holds an unreplaced @...@")
    text = readme.decode("ascii", "replace")
    named = {n.replace("\\", "/") for n in re.findall(r"(?:x64\\)?[A-Za-z0-9_]+\.(?:exe|dll|ini|txt)\b", text)} - OTHERS
    faults += ["the readme names %s, which the zip does not hold" % n for n in sorted(named - entries)]
    faults += ["the zip holds %s, which the readme does not name" % n for n in sorted(entries - named)]
    for fault in faults:
        print(fault)
    if not faults:
        print("readme.txt: %d lines, CR LF; names the %d files of the zip: %s" % (len(lines), len(entries),
                                                                                 " ".join(sorted(entries))))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
