"""End-to-end drop: a real OLE drag from a drag-source program onto a group of a running
panel window, driven with the X pointer (press, move in steps, release). Afterwards the
group folder holds the new shortcut and its config.txt lists it.

Prints PASSED or FAILED; the exit code says the same.
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import time


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def unix_path(path):
    return path[2:].replace("\\", "/") if path[:2].upper() == "Z:" else path


def wait_for(condition, timeout, what):
    end = time.time() + timeout
    while time.time() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    raise AssertionError("timed out waiting for " + what)


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--host", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()

    shutil.rmtree(args.work, ignore_errors=True)
    data = os.path.join(args.work, "PelloraData")
    os.makedirs(data)
    dropped = os.path.join(args.work, "Dropped Notes.txt")
    with open(dropped, "w") as f:
        f.write("notes\n")

    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    host = subprocess.Popen([args.wine_run, args.host, windows_path(data)], **quiet)
    source = None
    try:
        ready = os.path.join(data, "ready.txt")
        wait_for(lambda: os.path.isfile(ready) and open(ready, encoding="utf-8", errors="replace").read().count("\n") >= 6,
                 60, "the panel")
        groups = []
        for line in open(ready, encoding="utf-8", errors="replace").read().splitlines():
            path, x, y = line.split("|")
            groups.append((unix_path(path), int(x), int(y)))
        folder, target_x, target_y = groups[0]
        time.sleep(1.0)

        source = subprocess.Popen([args.wine_run, args.source, "1100", "300", windows_path(dropped)],
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True)
        wait_for(lambda: subprocess.run(["xdotool", "search", "--name", "^Panel drag source$"],
                                        capture_output=True).returncode == 0, 60, "the drag source")
        time.sleep(1.0)

        xdotool("mousemove", 1160, 360)
        time.sleep(0.3)
        xdotool("mousedown", 1)
        time.sleep(0.3)
        steps = 12
        for i in range(1, steps + 1):
            x = 1160 + (target_x - 1160) * i // steps
            y = 360 + (target_y - 360) * i // steps
            xdotool("mousemove", x, y)
            time.sleep(0.05)
        xdotool("mousemove", target_x + 1, target_y)
        time.sleep(0.3)
        xdotool("mouseup", 1)

        out, _ = source.communicate(timeout=30)
        print("drag source:", out.strip())

        links = wait_for(lambda: glob.glob(os.path.join(folder, "*.lnk")), 15, "the shortcut in " + folder)
        names = [os.path.basename(p) for p in links]
        print("group folder holds:", names)
        assert len(names) == 1, names
        link_bytes = open(links[0], "rb").read()
        assert b"Dropped Notes" in link_bytes or "Dropped Notes".encode("utf-16-le") in link_bytes, \
            "the shortcut does not point at the dropped file"
        config = open(os.path.join(folder, "config.txt"), "rb").read()
        text = config.decode("utf-16") if config[:2] == b"\xff\xfe" else config.decode("utf-8", errors="replace")
        assert names[0] in text, text
        print("config.txt lists", names[0])
        print("PASSED")
        return 0
    except Exception as error:  # noqa: BLE001 - the test reports every failure the same way
        print("FAILED:", error)
        return 1
    finally:
        for process in (source, host):
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()


if __name__ == "__main__":
    sys.exit(main())
