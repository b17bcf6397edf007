#!/usr/bin/env python3
"""Ends a saving program hard, many times, at random moments, and checks the files.

The helper (SaveLoop.cpp) saves Settings.ini and Data\\groups.txt in turns through the
program's own INI layer, each file alternating between a small and a large complete
content. Every round starts it (its start clears stale temporary files as the program's
start does), lets it save, and ends it: by SIGKILL of the Wine process, or by
TerminateProcess from a Windows parent (the helper's "terminate" mode). Half the rounds
kill at a random moment after the first save; the other half aim at the write itself
(most of a save is reading and formatting): they kill a random few milliseconds after a
temporary file shows up.
After each kill both files must hold exactly the content of the last save the helper
reported done or of the one it was in (never older, never cut short, never missing), and
the only temporary file allowed is the one of the save in progress. The next start must
clear exactly the temporary files left, and a last clean-up must leave none.

Prints the figures and PASSED or FAILED; the exit code is 0 only when it passed.
"""

import argparse
import os
import queue
import random
import shutil
import signal
import subprocess
import sys
import threading
import time

FILES = ("Settings.ini", os.path.join("Data", "groups.txt"))
REFERENCES = {
    (0, False): "settings-small.ini",
    (0, True): "settings-large.ini",
    (1, False): "list-small.txt",
    (1, True): "list-large.txt",
}
LINE_TIMEOUT = 60.0
AIM_DELAY = 0.03  # the longest wait after a temporary file shows up, in seconds


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def save_of(k):
    """The file (0 settings, 1 list) and the content (large or not) that save k writes."""
    return k % 2, (k // 2) % 2 == 1


def stamp(path):
    try:
        st = os.stat(path)
        return st.st_ino, st.st_size, st.st_mtime_ns
    except FileNotFoundError:
        return None


def wait_for_a_write(paths, timeout):
    """Waits until a temporary file of a save shows up or a file itself changes: the
    start of a write however the save goes about it (a save that wrote the file in place
    would show only the second)."""
    before = [stamp(p) for p in paths]
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if any(os.path.exists(p + ".tmp") for p in paths) or [stamp(p) for p in paths] != before:
            return True
        time.sleep(0.0002)
    return False


def wine_environment(wine_run):
    """The environment of the build's Wine wrapper: its prefix and HOME unless given."""
    env = dict(os.environ)
    if not env.get("WINEPREFIX"):
        build = os.path.dirname(os.path.abspath(wine_run))
        env["WINEPREFIX"] = os.path.join(build, "wine", "prefix")
        env["HOME"] = os.path.join(build, "wine", "home")
    env.setdefault("WINEDEBUG", "-all")
    env.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml,winemenubuilder.exe=d")
    return env


def read_or_none(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def temp_files(root):
    found = []
    for folder, _, names in os.walk(root):
        for name in names:
            if name.lower().endswith(".tmp"):
                found.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(found)


def all_entries(root):
    found = []
    for folder, dirs, names in os.walk(root):
        for name in dirs + names:
            found.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(found)


class Helper:
    """One run of the helper with its output read line by line in the background."""

    def __init__(self, command, stderr, env):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=stderr,
                                        env=env)
        self.lines = queue.Queue()
        self.all = []
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        for raw in self.process.stdout:
            line = raw.decode("ascii", "replace").strip()
            self.all.append(line)
            self.lines.put(line)
        self.lines.put(None)

    def next_line(self):
        return self.lines.get(timeout=LINE_TIMEOUT)

    def wait_for(self, prefix):
        while True:
            line = self.next_line()
            if line is None or line.startswith(prefix) or line.startswith("error"):
                return line

    def send(self, text):
        self.process.stdin.write(text.encode("ascii"))
        self.process.stdin.flush()

    def finish(self):
        self.process.wait(timeout=LINE_TIMEOUT)
        self.thread.join(timeout=LINE_TIMEOUT)
        if self.thread.is_alive():
            raise RuntimeError("the helper's output did not end with it")
        return self.all


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--wine-run", required=True, help="the build's Wine wrapper")
    parser.add_argument("--helper", required=True, help="app_save_loop.exe")
    parser.add_argument("--work", required=True, help="a folder of the build tree to work in")
    parser.add_argument("--kills", type=int, default=40, help="rounds, each ended by a kill")
    parser.add_argument("--method", choices=("both", "sigkill", "terminate"), default="both")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--max-delay", type=float, default=None,
                        help="longest wait after the first save, in seconds (default: one measured cycle of four saves)")
    args = parser.parse_args()

    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    shutil.rmtree(args.work, ignore_errors=True)
    reference_folder = os.path.join(args.work, "reference")
    data = os.path.join(args.work, "Pellora")
    os.makedirs(data)
    stderr = open(os.path.join(args.work, "helper-stderr.txt"), "ab")
    env = wine_environment(args.wine_run)
    # The wrapper makes sure the prefix, its server and services run (their output on
    # /dev/null); a helper that waits keeps them up, so that the rounds can start the
    # helper with plain Wine, several times faster, without Wine's own processes ever
    # inheriting (and holding open) a round's pipes.
    keeper = subprocess.Popen([args.wine_run, args.helper, "wait"], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, stderr=stderr, env=env)
    try:
        if keeper.stdout.readline().strip() != b"waiting":
            print("FAILED: the helper does not start under Wine")
            return 1
        return run(args, rng, seed, data, reference_folder, stderr, env)
    finally:
        keeper.stdin.close()
        try:
            keeper.wait(timeout=30)
        except subprocess.TimeoutExpired:
            keeper.kill()


def run(args, rng, seed, data, reference_folder, stderr, env):
    wine = [shutil.which("wine") or "wine", args.helper]

    failures = []

    def fail(message):
        failures.append(message)
        print("FAIL: " + message, flush=True)

    # The complete contents, written by the helper's own save path.
    subprocess.run(wine + ["contents", windows_path(reference_folder)], check=True, stdin=subprocess.DEVNULL,
                   stderr=stderr, env=env, timeout=120)
    contents = {key: read_or_none(os.path.join(reference_folder, name)) for key, name in REFERENCES.items()}
    for (kind, large), content in contents.items():
        low, high = (1_500_000, 3_000_000) if large else (300, 1_000)
        if content is None or not low <= len(content) <= high:
            print(f"FAILED: reference {REFERENCES[(kind, large)]} has {None if content is None else len(content)} bytes")
            return 1
    if len(set(contents.values())) != 4:
        print("FAILED: the reference contents are not all different")
        return 1

    def name_of(kind, content):
        if content is None:
            return "missing"
        for (k, large), expected in contents.items():
            if k == kind and content == expected:
                return "large" if large else "small"
        return f"{len(content)} bytes matching neither"

    state = [None, None]  # the contents the files hold, None when missing
    paths = [os.path.join(data, f) for f in FILES]
    totals = {"kills": 0, "sigkill": 0, "terminate": 0, "aimed": 0, "files": 0, "saves": 0, "left_temp": 0,
              "cleared": 0, "start_retries": 0}
    max_delay = args.max_delay
    started = time.monotonic()

    for round_index in range(args.kills):
        if args.method == "both":
            method = "sigkill" if round_index % 2 == 0 else "terminate"
        else:
            method = args.method
        aim = round_index % 4 >= 2
        # The first round measures how long four saves take (it needs output as it comes).
        if max_delay is None:
            method, aim = "sigkill", False
        first = rng.randrange(4)
        if aim:
            delay = rng.uniform(0, AIM_DELAY)
        else:
            delay = rng.uniform(0, max_delay) if max_delay is not None else 0.0
        temps_before = temp_files(data)

        if method == "sigkill":
            command = wine + ["loop", windows_path(data), str(first)]
        else:
            command = wine + ["terminate", str(int(delay * 1000)), windows_path(data), str(first)] \
                + (["aim"] if aim else [])
        # Right after a hard kill, Wine now and then fails to start the next program at all
        # (it ends with code 1 before the program's first line, having touched nothing). Such
        # a start is tried again; it is counted, and a third failure in a row is a failure.
        for attempt in range(3):
            helper = Helper(command, stderr, env)
            cleaned = helper.next_line()
            if cleaned is not None:
                break
            code = helper.process.wait(timeout=LINE_TIMEOUT)
            totals["start_retries"] += 1
            print(f"round {round_index}: the helper ended with code {code} before its first line; "
                  f"start {attempt + 1} of 3", flush=True)
        if cleaned != f"cleaned {len(temps_before)}":
            fail(f"round {round_index}: the start reported {cleaned!r} with {temps_before} left")
        if temp_files(data):
            fail(f"round {round_index}: after the start's clean-up {temp_files(data)} are left")
        for i, path in enumerate(paths):
            if read_or_none(path) != state[i]:
                fail(f"round {round_index}: the start's clean-up changed {FILES[i]}")
        totals["cleared"] += len(temps_before)
        try:
            helper.send("go\n")
        except BrokenPipeError:
            code = helper.process.wait(timeout=LINE_TIMEOUT)
            fail(f"round {round_index}: the helper ended at its start with code {code} (see helper-stderr.txt)")
            continue

        if method == "sigkill" and aim:
            if not wait_for_a_write(paths, timeout=30.0):
                fail(f"round {round_index}: no save began in 30 s")
            time.sleep(delay)
            os.kill(helper.process.pid, signal.SIGKILL)
        elif method == "sigkill":
            line = helper.wait_for("saved ")
            if line is None or not line.startswith("saved "):
                fail(f"round {round_index}: the helper stopped before saving: {line!r}")
            if max_delay is None:
                stamps = [time.monotonic()]
                while len(stamps) < 5:
                    line = helper.wait_for("saved ")
                    if line is None or line.startswith("error"):
                        break
                    stamps.append(time.monotonic())
                max_delay = stamps[-1] - stamps[0]
                print(f"one cycle of four saves took {max_delay * 1000:.0f} ms; kills land up to that long after "
                      "the first save", flush=True)
            else:
                time.sleep(delay)
            os.kill(helper.process.pid, signal.SIGKILL)
        try:
            lines = helper.finish()
        except (subprocess.TimeoutExpired, RuntimeError) as error:
            helper.process.kill()
            fail(f"round {round_index}: {error}")
            break

        errors = [line for line in lines if line.startswith("error")]
        if errors:
            fail(f"round {round_index}: the helper failed to save: {errors}")
        if method == "terminate" and "terminated" not in lines:
            fail(f"round {round_index}: the Windows parent did not terminate the helper: {lines[-3:]}")
        saved = max([int(line.split()[1]) for line in lines if line.startswith("saved ")], default=0)

        # The files as the reported saves left them, and as the save in progress would.
        allowed = []
        expected = list(state)
        for k in range(first, first + saved + 1):
            if k == first + saved:
                allowed.append(list(expected))
            kind, large = save_of(k)
            expected[kind] = contents[(kind, large)]
        allowed.append(expected)

        actual = [read_or_none(path) for path in paths]
        totals["files"] += len(paths)
        if actual not in allowed:
            got = ", ".join(f"{FILES[i]} {name_of(i, actual[i])}" for i in range(2))
            want = " or ".join("(" + ", ".join(f"{name_of(i, a[i])}" for i in range(2)) + ")" for a in allowed)
            fail(f"round {round_index} ({method}, first save {first}, {saved} saves done): {got}; expected {want}")
        in_progress = os.path.relpath(paths[save_of(first + saved)[0]], data) + ".tmp"
        temps = temp_files(data)
        if any(t != in_progress for t in temps):
            fail(f"round {round_index}: temporary files {temps}, only {in_progress} may be left")
        if temps:
            totals["left_temp"] += 1
        unexpected = [e for e in all_entries(data) if e not in ("Data",) + FILES and e not in temps]
        if unexpected:
            fail(f"round {round_index}: unexpected entries {unexpected}")

        state = actual
        totals["kills"] += 1
        totals[method] += 1
        totals["aimed"] += aim
        totals["saves"] += saved
        if len(failures) >= 5:
            break

    # A last start clears what the last kill left.
    temps_before = temp_files(data)
    result = subprocess.run(wine + ["cleanup", windows_path(data)], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=stderr, env=env, timeout=120)
    if result.stdout.decode("ascii", "replace").strip() != f"cleaned {len(temps_before)}":
        fail(f"the last clean-up reported {result.stdout!r} with {temps_before} left")
    totals["cleared"] += len(temps_before)
    if temp_files(data):
        fail(f"after the last clean-up {temp_files(data)} are left")
    if [read_or_none(path) for path in paths] != state:
        fail("the last clean-up changed a file")

    print(f"seed {seed}: {totals['kills']} kills ({totals['sigkill']} SIGKILL, {totals['terminate']} TerminateProcess; "
          f"{totals['aimed']} aimed at a write) in {time.monotonic() - started:.1f} s, "
          f"{totals['saves']} saves reported done, "
          f"{totals['files']} files checked, {totals['left_temp']} kills left a temporary file, "
          f"{totals['cleared']} temporary files cleared at start, {totals['start_retries']} starts tried again, "
          f"{len(failures)} failures", flush=True)
    if totals["kills"] < args.kills and not failures:
        fail("not every round ran")
    print("FAILED" if failures else "PASSED")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
