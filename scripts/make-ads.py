#!/usr/bin/env python3
"""Builds the advertisement resources from their UTF-8 sources.

resources/ads/src/<Name>.txt (UTF-8) becomes resources/ads/<Name>.txt in the form the
program reads: UTF-16LE with a byte-order mark, lines separated by CR LF, the last line
without a line break. Every three lines are one entry: Text=, Tooltip=, Url=.

  make-ads.py          write the resources
  make-ads.py --check  fail when a written resource differs from its source
"""
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCE_DIR = ROOT / "resources" / "ads" / "src"
TARGET_DIR = ROOT / "resources" / "ads"
FIELDS = ("Text", "Tooltip", "Url")


def encode(name: str, source_text: str) -> bytes:
    lines = source_text.replace("\r\n", "\n").split("\n")
    while lines and lines[-1] == "":
        lines.pop()
    if not lines or len(lines) % len(FIELDS) != 0:
        raise ValueError(f"{name}: {len(lines)} lines do not make whole entries of three")
    for number, line in enumerate(lines, 1):
        field = FIELDS[(number - 1) % len(FIELDS)]
        if not line.startswith(field + "="):
            raise ValueError(f"{name} line {number}: expected {field}=...: {line!r}")
        if "\r" in line:
            raise ValueError(f"{name} line {number}: stray carriage return")
    return b"\xff\xfe" + "\r\n".join(lines).encode("utf-16-le")


def main(argv):
    check = "--check" in argv[1:]
    sources = sorted(SOURCE_DIR.glob("*.txt"))
    if not sources:
        print(f"no sources in {SOURCE_DIR}", file=sys.stderr)
        return 1
    stale = []
    for source in sources:
        data = encode(source.name, source.read_text(encoding="utf-8"))
        target = TARGET_DIR / source.name
        if check:
            if not target.exists() or target.read_bytes() != data:
                stale.append(source.name)
        elif not target.exists() or target.read_bytes() != data:
            target.write_bytes(data)
            print(f"wrote {target.relative_to(ROOT)}")
    if stale:
        print("out of date, run scripts/make-ads.py: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
