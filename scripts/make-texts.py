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

from utf16_resources import encode_lines, generate, source_lines

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCE_DIR = ROOT / "resources" / "texts" / "src"
TARGET_DIR = ROOT / "resources" / "texts"


def encode(name: str, source_text: str) -> bytes:
    lines = source_lines(source_text)
    for number, line in enumerate(lines, 1):
        if "=" not in line:
            raise ValueError(f"line {number} has no '=': {line!r}")
    return encode_lines(lines)


def main(argv):
    return generate(argv, SOURCE_DIR, TARGET_DIR, encode, "make-texts.py")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
