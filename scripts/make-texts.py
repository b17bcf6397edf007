#!/usr/bin/env python3
"""Builds the localized text resources from their UTF-8 sources.

resources/texts/src/<Name>.txt (UTF-8, one key=text per line) becomes
resources/texts/<Name>.txt in the form the program reads: UTF-16LE with a byte-order
mark, lines separated by CR LF, the last line without a line break.

  make-texts.py          write the resources
  make-texts.py --check  fail when a written resource differs from its source
"""
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCE_DIR = ROOT / "resources" / "texts" / "src"
TARGET_DIR = ROOT / "resources" / "texts"


def encode(source_text: str) -> bytes:
    lines = source_text.replace("\r\n", "\n").split("\n")
    while lines and lines[-1] == "":
        lines.pop()
    for number, line in enumerate(lines, 1):
        if "=" not in line:
            raise ValueError(f"line {number} has no '=': {line!r}")
    return b"\xff\xfe" + "\r\n".join(lines).encode("utf-16-le")


def main(argv):
    check = "--check" in argv[1:]
    sources = sorted(SOURCE_DIR.glob("*.txt"))
    if not sources:
        print(f"no sources in {SOURCE_DIR}", file=sys.stderr)
        return 1
    stale = []
    for source in sources:
        data = encode(source.read_text(encoding="utf-8"))
        target = TARGET_DIR / source.name
        if check:
            if not target.exists() or target.read_bytes() != data:
                stale.append(target.name)
        else:
            target.write_bytes(data)
    if stale:
        print("out of date (run scripts/make-texts.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
