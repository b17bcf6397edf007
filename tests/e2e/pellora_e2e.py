"""End-to-end test support: runs the built Pellora.exe under Wine in a fresh prefix.

Each scenario gets its own Wine prefix and HOME inside the build tree, copied from a
template prefix that is made once. The scenario starts the program, waits for its
windows and log lines, closes it the way a user would, and checks the log. When a
scenario fails, a screenshot, the log files and the program's output are left in the
scenario's folder and their paths are printed.

Python standard library only; the X side uses xdotool, ImageMagick's import and, for
closing a window, a client message sent through libX11 with ctypes.
"""

import argparse
import ctypes
import ctypes.util
import glob
import os
import re
import shutil
import subprocess
import sys
import time
import traceback

LOG_LINE = re.compile(
    r"^T\d+, \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}, (DBG|INF|ERR), [^\r\n]*?\(\) # [^\r\n]*$")
LOG_FILE_NAME = re.compile(r"^\d{6}-\d{6}\.log$")

APP_STARTS = "============================== App Starts =============================="
ALREADY_RUNNING = "============================== Already running =============================="
APP_ENDS = "============================== App Ends =============================="
CLOSE_LOGGERS = "============================== Close Loggers =============================="

WINE_ENV = {
    "WINEDEBUG": "-all",
    "WINEDLLOVERRIDES": "mscoree,mshtml,winemenubuilder.exe=d",
}


class ScenarioFailure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise ScenarioFailure(message)


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True, help="the built Pellora.exe")
    parser.add_argument("--work", required=True, help="folder of this scenario (emptied first)")
    parser.add_argument("--template", required=True, help="folder of the template prefix and HOME")
    parser.add_argument("--source", required=True, help="the source tree")
    parser.add_argument("--version", required=True, help="the project's four-part version")
    parser.add_argument("--make-template", action="store_true", help="only make the template prefix")
    return parser.parse_args()


def wine_common(source):
    return os.path.join(source, "scripts", "wine-common.sh")


def make_template(args):
    """Creates the template prefix once; concurrent callers wait for the first."""
    env = dict(os.environ, **WINE_ENV)
    env["WINEPREFIX"] = os.path.join(args.template, "prefix")
    env["HOME"] = os.path.join(args.template, "home")
    script = '. "$1"; pellora_ensure_prefix; wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; true'
    subprocess.run(["bash", "-c", script, "bash", wine_common(args.source)], env=env, check=True,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    check(os.path.isfile(os.path.join(env["WINEPREFIX"], ".pellora-ready")), "template prefix was not made")


# ------------------------------------------------------------------ X helpers

class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def send_wm_delete_window(window_id):
    """Asks a window to close as a window manager would (WM_DELETE_WINDOW)."""
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    check(display, "cannot open the X display")
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window_id
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        check(x11.XSendEvent(display, window_id, 0, 0, ctypes.byref(event)) != 0, "XSendEvent failed")
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


def xdotool_search(*criteria):
    result = subprocess.run(["xdotool", "search", *criteria], capture_output=True, text=True)
    return [int(line) for line in result.stdout.split()]


# ------------------------------------------------------------------ scenario

class Scenario:
    """One run of the program in a fresh prefix and HOME below the scenario folder."""

    def __init__(self, args):
        self.args = args
        self.work = os.path.abspath(args.work)
        self.exe = os.path.abspath(args.exe)
        self.processes = []
        self.output_files = []
        check(os.path.isfile(self.exe), "program not built: " + self.exe)
        check(os.environ.get("DISPLAY"), "no DISPLAY: run under scripts/with-xvfb")
        if os.path.isdir(self.work):
            shutil.rmtree(self.work)
        os.makedirs(self.work)
        self.prefix = os.path.join(self.work, "prefix")
        self.home = os.path.join(self.work, "home")
        os.makedirs(self.home)
        self._copy_template()
        self.env = dict(os.environ, **WINE_ENV)
        self.env["WINEPREFIX"] = self.prefix
        self.env["HOME"] = self.home
        self._shell('. "$1"; pellora_start_services')

    def _copy_template(self):
        template_prefix = os.path.join(self.args.template, "prefix")
        template_home = os.path.realpath(os.path.join(self.args.template, "home"))
        check(os.path.isfile(os.path.join(template_prefix, ".pellora-ready")),
              "template prefix missing: run the e2e_prefix test first")
        subprocess.run(["cp", "-a", "--reflink=auto", template_prefix, self.prefix], check=True)
        # The user's shell folders (Documents and friends) point at the template's HOME:
        # point them at this scenario's HOME instead.
        for link in glob.glob(os.path.join(self.prefix, "drive_c", "users", "*", "*")):
            if os.path.islink(link) and os.path.realpath(link) == template_home:
                os.remove(link)
                os.symlink(self.home, link)

    def _shell(self, script):
        subprocess.run(["bash", "-c", script, "bash", wine_common(self.args.source)], env=self.env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    # -- folders of the program

    def documents(self):
        users = [u for u in glob.glob(os.path.join(self.prefix, "drive_c", "users", "*"))
                 if os.path.basename(u) != "Public"]
        check(len(users) == 1, "expected one user folder in the prefix, found %r" % users)
        return os.path.realpath(os.path.join(users[0], "Documents"))

    def log_folder(self):
        return os.path.join(self.documents(), "Pellora", "Log")

    def log_files(self):
        folder = self.log_folder()
        if not os.path.isdir(folder):
            return []
        return sorted(os.path.join(folder, name) for name in os.listdir(folder) if name.endswith(".log"))

    # -- the program

    def start(self):
        """Starts Pellora.exe under Wine; the program's own output goes to a file."""
        index = len(self.processes)
        output_path = os.path.join(self.work, "wine-output-%d.txt" % index)
        output = open(output_path, "wb")
        self.output_files.append(output_path)
        process = subprocess.Popen(["wine", self.exe], env=self.env, cwd=os.path.dirname(self.exe),
                                   stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT)
        output.close()
        self.processes.append(process)
        return process

    def wait_exit(self, process, timeout):
        try:
            return process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise ScenarioFailure("the program did not end within %s s" % timeout)

    def wait_for_window(self, process, name="^Pellora$", timeout=30):
        """The mapped X window of the process with that title, once it is shown (the
        application's hidden window carries the program's name too)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            check(process.poll() is None, "the program ended (code %r) before its window appeared"
                  % process.returncode)
            found = xdotool_search("--all", "--onlyvisible", "--pid", str(process.pid), "--name", name)
            if found:
                return found[0]
            time.sleep(0.2)
        raise ScenarioFailure("no window %r within %s s" % (name, timeout))

    def wait_for_log_line(self, pattern, timeout=30):
        """Waits until some log file holds a line matching the pattern; returns the line."""
        regex = re.compile(pattern)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for path in self.log_files():
                for line in read_log(path):
                    if regex.search(line):
                        return line
            time.sleep(0.2)
        raise ScenarioFailure("no log line matching %r within %s s" % (pattern, timeout))

    def close_window(self, window_id):
        send_wm_delete_window(window_id)

    def screenshot(self, name="screen.png"):
        path = os.path.join(self.work, name)
        subprocess.run(["import", "-window", "root", path], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        return path

    # -- the end

    def keep_evidence(self):
        """Leaves a screenshot and the log files beside the test output."""
        kept = []
        try:
            kept.append(self.screenshot("failure-screen.png"))
        except Exception as error:  # evidence is best effort
            print("screenshot failed: %s" % error)
        for path in self.log_files():
            target = os.path.join(self.work, "log-" + os.path.basename(path))
            shutil.copyfile(path, target)
            kept.append(target)
        kept.extend(self.output_files)
        for path in kept:
            print("kept: %s" % path)

    def shut_down(self, passed):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait()
        self._shell("wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; true")
        # A passed scenario's prefix is of no further use and large; a failed one stays.
        if passed:
            shutil.rmtree(self.prefix, ignore_errors=True)


def read_log_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def read_log(path):
    """The lines of a log file (without their CR LF)."""
    text = read_log_bytes(path).decode("utf-8", errors="replace")
    lines = text.split("\r\n")
    if lines and lines[-1] == "":
        lines.pop()
    return lines


def message(line):
    """The message field of a log line."""
    return line.split("() # ", 1)[1]


def level_and_function(line):
    fields = line.split(", ", 3)
    return fields[2], fields[3].split("() # ", 1)[0]


def check_log_format(path):
    """Every line is a complete log line ending in CR LF, in UTF-8."""
    data = read_log_bytes(path)
    check(data.endswith(b"\r\n"), "%s does not end with CR LF" % path)
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        raise ScenarioFailure("%s is not UTF-8: %s" % (path, error))
    lines = text.split("\r\n")[:-1]
    for number, line in enumerate(lines, 1):
        check("\n" not in line and "\r" not in line, "%s line %d has a bare line break: %r" % (path, number, line))
        check(LOG_LINE.match(line), "%s line %d is not a log line: %r" % (path, number, line))
    return lines


def run_scenario(args, scenario_body):
    """Runs one scenario in the folder args.work; prints PASSED or FAILED and returns the
    exit code."""
    scenario = None
    passed = False
    try:
        scenario = Scenario(args)
        scenario_body(scenario)
        passed = True
        print("PASSED")
    except Exception as error:
        print("FAILED: %s" % error)
        if not isinstance(error, ScenarioFailure):
            traceback.print_exc()
        if scenario is not None:
            scenario.keep_evidence()
    finally:
        if scenario is not None:
            scenario.shut_down(passed)
    return 0 if passed else 1


def run(scenario_body):
    """Runs one scenario and exits with its result."""
    args = parse_arguments()
    if args.make_template:
        make_template(args)
        print("template prefix ready")
        return 0
    return run_scenario(args, scenario_body)


if __name__ == "__main__":
    sys.exit(run(lambda scenario: None))
