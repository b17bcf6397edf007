"""Helpers of the edge-button scenarios: the starting files, window geometry, screen
pixels, the Run value and waiting for a window to reach a place. Builds on pellora_e2e."""

import os
import re
import subprocess
import time

import pellora_e2e as e2e
from pellora_e2e import check

RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"

EDGE_HEIGHT = 77
EDGE_WIDTH = 100


def pack_point(x, y):
    """Two integers as Settings.ini stores a point or size."""
    return x * 100000 + y


def write_start_files(s, start_x, visible_height, panel_pos, panel_size):
    """Settings.ini with the button's x, its visible height and the panel's bounds, and an
    empty group list, so the panel is all empty space."""
    data = os.path.join(s.documents(), "Pellora")
    os.makedirs(os.path.join(data, "Data"), exist_ok=True)
    with open(os.path.join(data, "Data", "groups.txt"), "wb"):
        pass
    lines = [
        "[EdgeForm]", "VisbleHeight=%d" % visible_height,
        "[StartButtonForm]", "StartButtonPos=%d" % pack_point(start_x, 500),
        "[MainForm]", "WindowPos=%d" % pack_point(*panel_pos), "WindowSize=%d" % pack_point(*panel_size),
        "IsAutoStartEnabled=1",
    ]
    with open(os.path.join(data, "Settings.ini"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("utf-8"))
    return os.path.join(data, "Settings.ini")


def read_ini(path):
    """{(section, key): value} of an INI file, sections and keys in lower case."""
    values = {}
    section = ""
    with open(path, "rb") as f:
        text = f.read().decode("utf-8-sig", errors="replace")
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1].strip().lower()
        elif "=" in line:
            key, value = line.split("=", 1)
            values[(section, key.strip().lower())] = value.strip()
    return values


def geometry(window):
    """(x, y, width, height) of an X window; unmanaged Wine windows keep their own
    positions, negative ones included."""
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)],
                         capture_output=True, text=True).stdout
    fields = dict(line.split("=", 1) for line in out.split() if "=" in line)
    check("X" in fields, "no geometry for window %r: %r" % (window, out))
    return int(fields["X"]), int(fields["Y"]), int(fields["WIDTH"]), int(fields["HEIGHT"])


def wait_for(description, condition, timeout=15, interval=0.1):
    """Waits until condition() is true; its last value is returned or the scenario fails."""
    deadline = time.monotonic() + timeout
    value = None
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(interval)
    raise e2e.ScenarioFailure("%s: not reached within %s s" % (description, timeout))


def wait_for_top(window, top, description, timeout=15):
    last = [None]

    def reached():
        last[0] = geometry(window)
        return last[0][1] == top
    try:
        wait_for(description, reached, timeout)
    except e2e.ScenarioFailure:
        raise e2e.ScenarioFailure("%s: window at %r, expected top %d" % (description, last[0], top))


def stays_at_top(window, top, seconds):
    """True when the window's top stays put for the whole time."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if geometry(window)[1] != top:
            return False
        time.sleep(0.05)
    return True


def pixel(s, x, y):
    """The (r, g, b) of one screen pixel."""
    out = subprocess.run(["import", "-window", "root", "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-"],
                         env=s.env, capture_output=True, text=True, timeout=30).stdout
    match = re.search(r"\((\d+),(\d+),(\d+)", out.splitlines()[-1] if out else "")
    check(match, "no pixel read at (%d, %d): %r" % (x, y, out))
    return tuple(int(v) for v in match.groups())


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def click(x, y, button=1):
    xdotool("mousemove", str(x), str(y))
    time.sleep(0.1)
    xdotool("click", str(button))


def run_value(s, name):
    """The data of the Run value, or None when there is none."""
    result = subprocess.run(["wine", "reg", "query", RUN_KEY, "/v", name], env=s.env,
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    text = result.stdout.decode("utf-8", errors="replace")
    for line in text.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3 and parts[0] == name and parts[1] == "REG_SZ":
            return parts[2]
    return None


def find_window(process, name, size=None, timeout=30, mapped=True):
    """An X window of that title (and size, when given). Found by title, not by process:
    an X window that was unmapped before it was first mapped does not carry the program's
    process id, and the scenarios run one program at a time."""
    def found():
        check(process.poll() is None, "the program ended (code %r)" % process.returncode)
        for window in e2e.xdotool_search("--all", *(["--onlyvisible"] if mapped else []), "--name", name):
            if size is None or geometry(window)[2:] == tuple(size):
                return window
        return None
    try:
        return wait_for("a window %r of size %r" % (name, size), found, timeout)
    except e2e.ScenarioFailure as failure:
        seen = [(w, geometry(w)) for w in e2e.xdotool_search("--all", "--name", name)]
        raise e2e.ScenarioFailure("%s; windows of that title: %r" % (failure, seen))


def window_gone(name):
    return not e2e.xdotool_search("--all", "--onlyvisible", "--name", name)


def find_edge_window(s, process, timeout=30):
    """The edge button's X window: of the windows titled Pellora (the hidden application
    window is one too) the one of the button's size."""
    return find_window(process, "^Pellora$", (EDGE_WIDTH, EDGE_HEIGHT), timeout)


def find_panel_window(s, process, size, timeout=30):
    """The panel's X window, by its title and stored size. Wine unmaps a window that lies
    wholly off the screen, as the hidden panel does, so it is looked for mapped or not."""
    return find_window(process, "^MainForm$", size, timeout, mapped=False)


def start_and_wait_hidden(s, panel_size):
    """Starts the program; returns (process, edge window, panel window) once the panel has
    slid up out of sight."""
    process = s.start()
    edge = find_edge_window(s, process)
    panel = find_panel_window(s, process, panel_size)
    wait_for_top(panel, -panel_size[1] - 10, "the panel slides up after the start")
    return process, edge, panel


def check_closing_lines(s):
    files = s.log_files()
    check(len(files) == 1, "expected one log file, found %r" % files)
    lines = e2e.check_log_format(files[0])
    messages = [e2e.message(line) for line in lines]
    check(e2e.APP_ENDS in messages, "no App Ends line")
    check(messages[-1] == e2e.CLOSE_LOGGERS, "the last line is not Close Loggers: %r" % lines[-1])
    check(messages.index(e2e.APP_ENDS) < len(messages) - 1, "App Ends is not before Close Loggers")
    return lines


def log_count(s, pattern):
    """How many lines of the log files match the pattern."""
    regex = re.compile(pattern)
    return sum(1 for path in s.log_files() for line in e2e.read_log(path) if regex.search(line))


def wait_for_more_lines(s, pattern, before, timeout=10):
    """Waits until more lines than `before` match the pattern."""
    wait_for("a new log line matching %r" % pattern, lambda: log_count(s, pattern) > before, timeout)
