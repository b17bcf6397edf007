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

from utf16_resources import encode_lines, generate, source_lines

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCE_DIR = ROOT / "resources" / "ads" / "src"
TARGET_DIR = ROOT / "resources" / "ads"
FIELDS = ("Text", "Tooltip", "Url")


def encode(name: str, source_text: str) -> bytes:
    lines = source_lines(source_text)
    if not lines or len(lines) % len(FIELDS) != 0:
        raise ValueError(f"{name}: {len(lines)} lines do not make whole entries of three")
    for number, line in enumerate(lines, 1):
        field = FIELDS[(number - 1) % len(FIELDS)]
        if not line.startswith(field + "="):
            raise ValueError(f"{name} line {number}: expected {field}=...: {line!r}")
        if "\r" in line:
            raise ValueError(f"{name} line {number}: stray carriage return")
    return encode_lines(lines)


def main(argv):
    return generate(argv, SOURCE_DIR, TARGET_DIR, encode, "make-ads.py")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
