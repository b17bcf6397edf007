#!/usr/bin/env python3
"""Fails when an include in src/ runs against the layers' direction:

    toolkit <- forms <- app, model <- views <- windows <- the entry point

Each folder may include itself and the folders listed for it below; the entry point
(src/app/WinMain.cpp, built into the program itself) may include every folder. Prints
one line per wrong include and "FAILED", or "PASSED".
    check-layers.py [source folder]   (default: the src folder beside this script)
"""

import os
import re
import sys

ALLOWED = {
    "toolkit": {"toolkit"},
    "forms": {"forms", "toolkit"},
    "app": {"app", "forms", "toolkit"},
    "model": {"model", "forms", "toolkit"},
    "views": {"views", "model", "forms", "toolkit"},
    "windows": {"windows", "views", "app", "model", "forms", "toolkit"},
}
ENTRY_POINT = os.path.join("app", "WinMain.cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([A-Za-z_]+)/')


def wrong_includes(source):
    found = []
    for layer in sorted(ALLOWED):
        folder = os.path.join(source, layer)
        if not os.path.isdir(folder):
            found.append("%s: the folder is missing" % folder)
            continue
        for root, _, files in os.walk(folder):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(root, name)
                if os.path.relpath(path, source) == ENTRY_POINT:
                    continue
                with open(path, encoding="utf-8") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if match and match.group(1) in ALLOWED and match.group(1) not in ALLOWED[layer]:
                            found.append("%s:%d: %s/ may not include %s/" %
                                         (os.path.relpath(path, source), number, layer, match.group(1)))
    return found


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    found = wrong_includes(source)
    for line in found:
        print(line)
    print("FAILED" if found else "PASSED")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
