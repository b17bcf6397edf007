"""Shared by the text-resource generators: UTF-8 sources in a folder become resources
in the form the program reads: UTF-16LE with a byte-order mark, lines separated by
CR LF, the last line without a line break."""
import pathlib
import sys


def source_lines(source_text: str) -> list:
    """The source's lines, without trailing empty lines."""
    lines = source_text.replace("\r\n", "\n").split("\n")
    while lines and lines[-1] == "":
        lines.pop()
    return lines


def encode_lines(lines: list) -> bytes:
    return b"\xff\xfe" + "\r\n".join(lines).encode("utf-16-le")


def generate(argv, source_dir: pathlib.Path, target_dir: pathlib.Path, encode, script: str) -> int:
    """Writes target_dir/<Name>.txt for every source_dir/<Name>.txt through
    encode(name, text) -> bytes; with --check only reports resources that differ."""
    check = "--check" in argv[1:]
    sources = sorted(source_dir.glob("*.txt"))
    if not sources:
        print(f"no sources in {source_dir}", file=sys.stderr)
        return 1
    stale = []
    for source in sources:
        data = encode(source.name, source.read_text(encoding="utf-8"))
        target = target_dir / source.name
        if not target.exists() or target.read_bytes() != data:
            if check:
                stale.append(source.name)
            else:
                target.write_bytes(data)
                print(f"wrote {target.name}")
    if stale:
        print(f"out of date, run scripts/{script}: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0
