"""Pellora beside a bare Win32 window: start times, private memory and idle cost.

Run by scripts/bench, which sets WINEPREFIX, HOME and a 1920x1080 DISPLAY. Each start is
timed from just before the launch to the program's own marker: Pellora's "PanelPainted"
and "IconsShown" log lines, the bare window's time file. Runs alternate (Pellora cold,
bare, Pellora warm, bare, ...) so that a change in the machine's load hits both.
Python standard library only.
"""

import argparse
import datetime
import glob
import math
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RELEASE_EXE = os.path.join(ROOT, "build", "release", "Pellora.exe")
TEST_BUILD = os.path.join(ROOT, "build", "test")
BARE_EXE = os.path.join(TEST_BUILD, "tests", "bench", "bare_window.exe")
SHORTCUTS_EXE = os.path.join(TEST_BUILD, "tests", "bench", "make_shortcuts.exe")
VIEWS_BENCHMARK = os.path.join(TEST_BUILD, "tests", "views", "views_benchmark.exe")
MODEL_BENCHMARK = os.path.join(TEST_BUILD, "tests", "model", "model_benchmark.exe")
WORK = os.path.join(ROOT, "build", "bench")

SCREEN = (1920, 1080)
# Pellora's panel without a Settings.ini: the work area less 20 pixels left and right and
# 30 below (UserSettings), which the bare window copies.
PANEL = (20, 0, SCREEN[0] - 40, SCREEN[1] - 30)

# Programs of a fresh Wine prefix that shortcuts may point at; those that exist and have
# an icon of their own are used, in this order.
CANDIDATE_TARGETS = [
    r"C:\windows\notepad.exe", r"C:\windows\regedit.exe", r"C:\windows\system32\winemine.exe",
    r"C:\Program Files\Windows NT\Accessories\wordpad.exe", r"C:\windows\system32\winefile.exe",
    r"C:\windows\system32\taskmgr.exe", r"C:\windows\system32\cmd.exe", r"C:\windows\hh.exe",
    r"C:\windows\system32\winecfg.exe", r"C:\Program Files\Internet Explorer\iexplore.exe",
    r"C:\windows\system32\winhlp32.exe", r"C:\windows\system32\msiexec.exe",
    r"C:\windows\system32\control.exe", r"C:\windows\system32\calc.exe",
]
MAX_TARGETS = 11

LOG_TIME = r"^T\d+, (\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}), INF, "
PANEL_PAINTED = re.compile(
    LOG_TIME + r"PanelPainted\(\) # Panel painted: (\d+) groups, (\d+) shortcuts, (\d+) icons to come\s*$")
ICONS_SHOWN = re.compile(
    LOG_TIME + r"IconsShown\(\) # All icons shown: (\d+) shortcuts, (\d+) from the cache, (\d+) read\s*$")


class BenchError(RuntimeError):
    pass


# ------------------------------------------------------------------ markers

def decode_log(raw):
    if raw.startswith(b"\xff\xfe"):
        return raw[2:].decode("utf-16-le", "replace")
    return raw.decode("utf-8-sig", "replace")


def log_unix_ms(stamp):
    """A log line's local time stamp as Unix milliseconds (the program and this script share
    the host's time zone)."""
    return datetime.datetime.strptime(stamp, "%Y-%m-%d %H:%M:%S.%f").timestamp() * 1000.0


def parse_markers(text):
    """{"painted": (unix ms, groups, shortcuts, icons to come),
        "icons": (unix ms, shortcuts, from the cache, read)} of the markers found so far."""
    found = {}
    for line in text.splitlines():
        for key, pattern in (("painted", PANEL_PAINTED), ("icons", ICONS_SHOWN)):
            match = pattern.match(line)
            if match and key not in found:
                found[key] = (log_unix_ms(match.group(1)),) + tuple(int(g) for g in match.groups()[1:])
    return found


def median(values):
    return statistics.median(values) if values else float("nan")


# ------------------------------------------------------------------ Wine and processes

def wine_path(host_path):
    return "Z:" + os.path.abspath(host_path).replace("/", "\\")


def documents():
    users = [u for u in glob.glob(os.path.join(os.environ["WINEPREFIX"], "drive_c", "users", "*"))
             if os.path.basename(u) != "Public"]
    if len(users) != 1:
        raise BenchError("expected one user folder in the prefix, found %r" % users)
    return users[0]


def data_folder():
    return os.path.join(os.path.realpath(os.path.join(documents(), "Documents")), "Pellora")


def icon_cache():
    return os.path.join(documents(), "AppData", "Local", "Pellora", "IconCache.bin")


def launch(args, env=None):
    return subprocess.Popen(["wine"] + args, cwd=os.path.dirname(args[0]), env=env or os.environ,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def find_program_pid(exe_name, process, timeout=20.0):
    """The Linux process that runs `exe_name` under Wine for the launch `process`: that
    process itself or one of its descendants, whose command line Wine sets to the Windows
    program's path."""
    deadline = time.time() + timeout
    needle = exe_name.lower().encode()
    while time.time() < deadline:
        parents = {}
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open("/proc/%s/stat" % entry) as f:
                        parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
                except (OSError, IndexError, ValueError):
                    pass
        family = {process.pid}
        grew = True
        while grew:
            children = {pid for pid, parent in parents.items() if parent in family} - family
            family |= children
            grew = bool(children)
        for pid in sorted(family):
            try:
                with open("/proc/%d/cmdline" % pid, "rb") as f:
                    first = f.read().lower().split(b"\0")[0]
            except OSError:
                continue
            if first.endswith(b"\\" + needle) or first.endswith(b"/" + needle):
                return pid
        time.sleep(0.02)
    raise BenchError("no process runs " + exe_name)


def private_kib(pid):
    """Private_Clean + Private_Dirty of the whole process, in KiB."""
    total = 0
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            if line.startswith(("Private_Clean:", "Private_Dirty:")):
                total += int(line.split()[1])
    return total


def cpu_seconds(pid):
    """utime + stime of the process (all its threads)."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def stop(process, pid):
    for target in {pid, process.pid}:
        try:
            os.kill(target, signal.SIGTERM)
        except (OSError, TypeError):
            pass
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    deadline = time.time() + 10
    while pid and os.path.exists("/proc/%d" % pid) and time.time() < deadline:
        time.sleep(0.05)


def uptime():
    return subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()


# ------------------------------------------------------------------ shortcut sets

def usable_targets():
    result = subprocess.run(["wine", SHORTCUTS_EXE, "--icons"] + CANDIDATE_TARGETS, capture_output=True,
                            text=True, stdin=subprocess.DEVNULL)
    targets = []
    for line in result.stdout.splitlines():
        parts = line.strip().split("\t")
        if len(parts) == 3 and parts[1] == "1" and int(parts[2]) > 0:
            targets.append(parts[0])
    if not targets:
        raise BenchError("no program of the prefix has an icon:\n" + result.stdout + result.stderr)
    return targets[:MAX_TARGETS]


def write_ini(path, sections):
    lines = []
    for section, values in sections:
        lines.append("[%s]" % section)
        lines.extend("%s=%s" % (k, v) for k, v in values)
    with open(path, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


def group_layout(groups, per_group):
    """(x, y, columns) of each group: a grid of groups spread over the panel, overlapping
    when there are more than fit, as on a crowded real panel."""
    columns = min(10, max(5, math.ceil(math.sqrt(per_group * 1.5))))
    rows = math.ceil(per_group / columns)
    width, height = columns * 60 + 40, rows * 48 + 60
    across = max(1, min(groups, math.ceil(math.sqrt(groups * PANEL[2] / PANEL[3]))))
    down = math.ceil(groups / across)
    area_w, area_h = PANEL[2] - width - 16, PANEL[3] - height - 40 - 56
    step_x = area_w // max(1, across - 1) if across > 1 else 0
    step_y = area_h // max(1, down - 1) if down > 1 else 0
    step_x = min(step_x, width + 8) if groups * width < PANEL[2] * 2 else step_x
    layout = []
    for i in range(groups):
        x = 8 + (i % across) * step_x
        y = 40 + (i // across) * min(step_y, height + 8)
        layout.append((x - x % 8, y - y % 8, columns))
    return layout


def make_set(name, groups, per_group, targets):
    """The set's Data folder under build/bench/sets, made once (a stamp marks it done)."""
    folder = os.path.join(WORK, "sets", name)
    stamp = os.path.join(folder, ".complete")
    description = "%d groups x %d shortcuts to %s\n" % (groups, per_group, ", ".join(targets))
    if os.path.isfile(stamp):
        with open(stamp) as f:
            if f.read() == description:
                return folder
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    names = ["Bench%02d" % i for i in range(groups)]
    write_ini(os.path.join(folder, "groups.txt"),
              [("Group", [("Count", groups)] + [(str(i), n) for i, n in enumerate(names)])])
    links = []
    for index, (group, (x, y, columns)) in enumerate(zip(names, group_layout(groups, per_group))):
        path = os.path.join(folder, group)
        os.makedirs(path)
        write_ini(os.path.join(path, "settings.txt"),
                  [("Rect", [("X", x), ("Y", y), ("Column", columns)]),
                   ("IconStyle", [("IsLarge", 1), ("IsTitleVisible", 0)]),
                   ("Background", [("Index", index % 7)])])
        files = []
        for i in range(per_group):
            target = targets[(index + i) % len(targets)]
            stem = os.path.splitext(target.rsplit("\\", 1)[1])[0]
            file_name = "%s %03d.lnk" % (stem, i)
            files.append(file_name)
            links.append((wine_path(os.path.join(path, file_name)), target))
        write_ini(os.path.join(path, "config.txt"),
                  [("Link", [("Count", len(files))] + [(str(i), f) for i, f in enumerate(files)]),
                   ("LinkIsShowingToolTip", [(str(i), 1) for i in range(len(files))])])
    if links:
        list_file = os.path.join(folder, "links.txt")
        with open(list_file, "w", encoding="utf-8") as f:
            f.writelines("%s\t%s\n" % link for link in links)
        result = subprocess.run(["wine", SHORTCUTS_EXE, wine_path(list_file)], capture_output=True, text=True,
                                stdin=subprocess.DEVNULL)
        os.remove(list_file)
        if result.returncode != 0:
            raise BenchError("the shortcuts of %s were not written:\n%s%s" % (name, result.stdout, result.stderr))
    with open(stamp, "w") as f:
        f.write(description)
    return folder


def install_set(folder):
    """The set becomes the Data folder of a fresh Pellora data folder."""
    target = data_folder()
    shutil.rmtree(target, ignore_errors=True)
    os.makedirs(target)
    shutil.copytree(folder, os.path.join(target, "Data"), ignore=shutil.ignore_patterns(".complete"))


# ------------------------------------------------------------------ one start

def start_pellora(cold, settle=1.0, keep=False, env=None, timeout=120.0):
    """Starts Pellora, waits for both markers and measures. Returns a dict; with `keep`
    the process is left running (its Popen and pid are in the dict)."""
    shutil.rmtree(os.path.join(data_folder(), "Log"), ignore_errors=True)
    if cold:
        try:
            os.remove(icon_cache())
        except FileNotFoundError:
            pass
    begin = time.time() * 1000.0
    process = launch([RELEASE_EXE], env)
    pid = None
    try:
        deadline = time.time() + timeout
        markers = {}
        while time.time() < deadline and len(markers) < 2:
            for path in glob.glob(os.path.join(data_folder(), "Log", "*.log")):
                with open(path, "rb") as f:
                    markers = parse_markers(decode_log(f.read()))
            if process.poll() is not None:
                raise BenchError("Pellora ended before its markers (exit %s)" % process.returncode)
            time.sleep(0.01)
        if len(markers) < 2:
            raise BenchError("Pellora logged %s of its markers within %d s" % (sorted(markers), timeout))
        pid = find_program_pid(os.path.basename(RELEASE_EXE), process)
        time.sleep(settle)
        result = {"painted": markers["painted"][0] - begin, "icons": markers["icons"][0] - begin,
                  "counts": markers["painted"][1:3], "cache": markers["icons"][2:4],
                  "private": private_kib(pid) / 1024.0, "pid": pid, "process": process}
    except BaseException:
        stop(process, pid)
        raise
    if not keep:
        stop(process, pid)
    return result


def start_bare(settle=1.0, keep=False, env=None, timeout=60.0):
    time_file = os.path.join(WORK, "bare-time.txt")
    if os.path.exists(time_file):
        os.remove(time_file)
    begin = time.time() * 1000.0
    process = launch([BARE_EXE, str(PANEL[2]), str(PANEL[3]), str(PANEL[0]), str(PANEL[1]),
                      wine_path(time_file)], env)
    pid = None
    try:
        deadline = time.time() + timeout
        while not os.path.exists(time_file):
            if process.poll() is not None:
                raise BenchError("the bare window ended before its first paint (exit %s)" % process.returncode)
            if time.time() > deadline:
                raise BenchError("the bare window did not paint within %d s" % timeout)
            time.sleep(0.01)
        with open(time_file) as f:
            painted = int(f.read().strip())
        pid = find_program_pid("bare_window.exe", process)
        time.sleep(settle)
        result = {"painted": painted - begin, "private": private_kib(pid) / 1024.0, "pid": pid,
                  "process": process}
    except BaseException:
        stop(process, pid)
        raise
    if not keep:
        stop(process, pid)
    return result


# ------------------------------------------------------------------ phases

def time_starts(set_name, pairs, rows):
    """Warm-up, then `pairs` rounds of Pellora cold, bare, Pellora warm, bare."""
    start_pellora(cold=True)
    start_bare()
    cold, warm, bare = [], [], []
    for round_index in range(pairs):
        cold.append(start_pellora(cold=True))
        bare.append(start_bare())
        warm.append(start_pellora(cold=False))
        bare.append(start_bare())
        print("  %s round %d: Pellora cold %.0f/%.0f ms, warm %.0f/%.0f ms, bare %.0f ms" % (
            set_name, round_index + 1, cold[-1]["painted"], cold[-1]["icons"], warm[-1]["painted"],
            warm[-1]["icons"], median([b["painted"] for b in bare[-2:]])), flush=True)
    counts = cold[0]["counts"]
    rows[set_name] = {
        "groups": counts[0], "shortcuts": counts[1],
        "bare": median([b["painted"] for b in bare]),
        "painted cold": median([r["painted"] for r in cold]), "icons cold": median([r["icons"] for r in cold]),
        "painted warm": median([r["painted"] for r in warm]), "icons warm": median([r["icons"] for r in warm]),
        "private": median([r["private"] for r in cold + warm]),
        "bare private": median([b["private"] for b in bare]),
        "cache warm": warm[-1]["cache"],
    }


def idle_cost(set_name, seconds, rows):
    """CPU time over `seconds` with the panel hidden, Pellora and the bare window side by
    side (both idle, so neither slows the other)."""
    pellora = start_pellora(cold=False, settle=3.0, keep=True)
    bare = start_bare(settle=0.0, keep=True)
    try:
        before = cpu_seconds(pellora["pid"]), cpu_seconds(bare["pid"])
        time.sleep(seconds)
        after = cpu_seconds(pellora["pid"]), cpu_seconds(bare["pid"])
    finally:
        stop(bare["process"], bare["pid"])
        stop(pellora["process"], pellora["pid"])
    rows[set_name]["cpu"] = (after[0] - before[0]) * 1000.0
    rows[set_name]["bare cpu"] = (after[1] - before[1]) * 1000.0


TRACE_LINE = re.compile(r"^([0-9a-f]{4,8}): ([a-z_]+)\(")
THREAD_START = re.compile(r"^([0-9a-f]{4,8}): init_(?:first_)?thread\(.*?unix_tid=(\d+)")


def server_requests(trace_path, offset_begin, offset_end, pid):
    """Requests of the process `pid` in the server trace between two offsets: (total,
    {request: count}). Wine threads are matched to the process by their Linux thread id."""
    with open(trace_path, "rb") as f:
        text = f.read().decode("latin-1")
    tasks = set(os.listdir("/proc/%d/task" % pid))
    threads = set()
    for line in text.splitlines():
        match = THREAD_START.match(line)
        if match and match.group(2) in tasks:
            threads.add(match.group(1))
    counts = {}
    for line in text[offset_begin:offset_end].splitlines():
        match = TRACE_LINE.match(line)
        # A request line, not its reply ("name() = STATUS {...}").
        if match and match.group(1) in threads and not re.match(r"^[0-9a-f]+: [a-z_]+\(\) = ", line):
            counts[match.group(2)] = counts.get(match.group(2), 0) + 1
    return sum(counts.values()), counts


def trace_size(path):
    return os.path.getsize(path)


def wake_ups(set_name, seconds, rows):
    """Wine server requests per second while hidden, from a server started with request
    tracing: Pellora first, then the bare window, each alone."""
    trace = os.path.join(WORK, "server-trace.txt")
    subprocess.run(["wineserver", "-k"], stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], stderr=subprocess.DEVNULL)
    with open(trace, "wb") as out:
        server = subprocess.Popen(["wineserver", "-f", "-p", "-d1"], stdin=subprocess.DEVNULL, stdout=out,
                                  stderr=out)
    keeper = None
    try:
        time.sleep(0.5)
        keeper = start_bare(settle=0.0, keep=True)
        results = {}
        for name, starter in (("Pellora", lambda: start_pellora(cold=False, settle=3.0, keep=True)),
                              ("bare", lambda: start_bare(settle=3.0, keep=True))):
            run = starter()
            try:
                begin = trace_size(trace)
                time.sleep(seconds)
                end = trace_size(trace)
                total, counts = server_requests(trace, begin, end, run["pid"])
            finally:
                stop(run["process"], run["pid"])
            results[name] = (total / seconds, counts.get("select", 0) / seconds, counts)
        rows[set_name]["requests"] = results["Pellora"][0]
        rows[set_name]["bare requests"] = results["bare"][0]
        rows[set_name]["selects"] = results["Pellora"][1]
        rows[set_name]["bare selects"] = results["bare"][1]
        top = sorted(results["Pellora"][2].items(), key=lambda item: -item[1])[:12]
        print("  Pellora's requests in %d s hidden: %s" % (seconds, ", ".join("%s %d" % t for t in top)))
    finally:
        if keeper:
            stop(keeper["process"], keeper["pid"])
        subprocess.run(["wineserver", "-k"], stderr=subprocess.DEVNULL)
        server.wait()
    subprocess.run(["bash", "-c", '. scripts/wine-common.sh; pellora_start_services'], cwd=ROOT)


def run_benchmarks(largest):
    """The views benchmark, and the model's at the size of the largest set (so that its load
    and icon fetch can be set beside the start times)."""
    benchmarks = [[VIEWS_BENCHMARK]]
    if largest != (0, 0):
        benchmarks.append([MODEL_BENCHMARK, str(largest[0]), str(largest[1])])
    figures = []
    for exe in benchmarks:
        if not os.path.isfile(exe[0]):
            figures.append("%s: not built" % os.path.basename(exe[0]))
            continue
        result = subprocess.run(["wine"] + exe, capture_output=True, text=True, stdin=subprocess.DEVNULL,
                                cwd=os.path.dirname(exe[0]), timeout=1800)
        figures.append("%s (exit %d):\n%s" % (" ".join([os.path.basename(exe[0])] + exe[1:]), result.returncode,
                                               result.stdout.rstrip()))
    return figures


# ------------------------------------------------------------------ table

def ratio(value, base):
    if base is None or not base or math.isnan(base) or value is None or math.isnan(value):
        return ""
    return "%.2f" % (value / base)


def print_table(rows, empty_name, load_before, load_after, idle_seconds, server_seconds, figures):
    empty = rows.get(empty_name)
    print()
    print("| set | measure | Pellora | bare | x bare | x Pellora empty |")
    print("|---|---|---:|---:|---:|---:|")
    for name, row in rows.items():
        label = "%s (%d groups, %d shortcuts)" % (name, row["groups"], row["shortcuts"])
        lines = [
            ("start to panel painted, cold cache (ms)", row["painted cold"], row["bare"], "painted cold"),
            ("start to all icons shown, cold cache (ms)", row["icons cold"], row["bare"], "icons cold"),
            ("start to panel painted, warm cache (ms)", row["painted warm"], row["bare"], "painted warm"),
            ("start to all icons shown, warm cache (ms)", row["icons warm"], row["bare"], "icons warm"),
            ("private memory after start (MiB)", row["private"], row["bare private"], "private"),
        ]
        if "cpu" in row:
            lines.append(("CPU in %d s hidden (ms)" % idle_seconds, row["cpu"], row["bare cpu"], "cpu"))
        if "requests" in row:
            lines.append(("server requests per s hidden", row["requests"], row["bare requests"], "requests"))
            lines.append(("waits (select) per s hidden", row["selects"], row["bare selects"], "selects"))
        for measure, value, bare, key in lines:
            own = ratio(value, empty.get(key)) if empty is not None and row is not empty and key in empty else ""
            print("| %s | %s | %.1f | %.1f | %s | %s |" % (label, measure, value, bare, ratio(value, bare), own))
            label = ""
    print()
    for name, row in rows.items():
        print("%s: the last warm start took %d icons from the cache and read %d." % ((name,) + row["cache warm"]))
    print("Load before: " + load_before)
    print("Load after:  " + load_after)
    for figure in figures:
        print()
        print(figure)


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sets", default="0,6x30,20x50,50x100",
                        help="comma-separated sets: 0 (no groups) or GxN (G groups of N shortcuts)")
    parser.add_argument("--pairs", type=int, default=5, help="rounds of Pellora cold, bare, warm, bare per set")
    parser.add_argument("--idle-seconds", type=int, default=60, help="CPU time window while hidden (0: skip)")
    parser.add_argument("--server-seconds", type=int, default=10,
                        help="server request count window while hidden, for the largest set (0: skip)")
    parser.add_argument("--exe", default=RELEASE_EXE, help="the Pellora.exe to time (to set two builds side by side)")
    parser.add_argument("--no-benchmarks", action="store_true", help="skip the views and model benchmarks")
    parser.add_argument("--no-build", action="store_true", help="(read by scripts/bench)")
    return parser.parse_args()


def parse_set(text):
    if text == "0":
        return 0, 0
    match = re.match(r"^(\d+)x(\d+)$", text)
    if not match:
        raise BenchError("a set is 0 or GxN, not %r" % text)
    return int(match.group(1)), int(match.group(2))


def main():
    global RELEASE_EXE
    args = parse_arguments()
    RELEASE_EXE = os.path.abspath(args.exe)
    sets = [(text, parse_set(text)) for text in args.sets.split(",") if text]
    for exe in (RELEASE_EXE, BARE_EXE, SHORTCUTS_EXE):
        if not os.path.isfile(exe):
            raise BenchError("not built: " + exe)
    load_before = uptime()
    print("Load before: " + load_before, flush=True)
    subprocess.run(["bash", "-c", '. scripts/wine-common.sh; wineserver -p; pellora_start_services'], cwd=ROOT)
    # A hidden program kept open: otherwise Wine's desktop process ends with each program
    # and every start pays for bringing it back.
    keeper = start_bare(settle=0.0, keep=True)
    rows = {}
    try:
        targets = usable_targets()
        print("Shortcut targets: " + ", ".join(targets), flush=True)
        for name, (groups, per_group) in sets:
            folder = make_set(name, groups, per_group, targets)
            install_set(folder)
            print("Set %s" % name, flush=True)
            time_starts(name, args.pairs, rows)
            if args.idle_seconds > 0:
                idle_cost(name, args.idle_seconds, rows)
    finally:
        stop(keeper["process"], keeper["pid"])
    largest = max(sets, key=lambda s: s[1][0] * s[1][1]) if sets else None
    if args.server_seconds > 0 and largest:
        install_set(make_set(largest[0], *largest[1], targets))
        wake_ups(largest[0], args.server_seconds, rows)
    figures = [] if args.no_benchmarks or not largest else run_benchmarks(largest[1])
    subprocess.run(["wineserver", "-k"], stderr=subprocess.DEVNULL)
    empty_name = next((name for name, counts in sets if counts == (0, 0)), None)
    print_table(rows, empty_name, load_before, uptime(), args.idle_seconds, args.server_seconds, figures)


if __name__ == "__main__":
    try:
        main()
    except BenchError as error:
        print("bench: %s" % error, file=sys.stderr)
        sys.exit(1)
