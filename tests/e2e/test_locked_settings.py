"""A start with a Settings.ini that another program holds open without sharing: the
program starts on its defaults and says so in the log, and a clean close (after the other
program has let go) leaves the file's bytes as they were and does not set the logon Run
value from the default auto-start switch."""

import ntpath
import os
import subprocess
import sys

import edge_support as es
import pellora_e2e as e2e
from pellora_e2e import check

# Auto start off, so that the default (on) would show in the Run value.
SETTINGS = (b"[App]\r\nFirstRunDate=40544\r\n"
            b"[MainForm]\r\nIsAutoStartEnabled=0\r\nWindowPos=3000060\r\nWindowSize=88000480\r\n"
            b"[EdgeForm]\r\nVisbleHeight=5\r\n"
            b"[StartButtonForm]\r\nStartButtonPos=42000500\r\n")


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def scenario(s):
    lock_tool = os.environ.get("PELLORA_E2E_LOCK")
    check(lock_tool and os.path.isfile(lock_tool), "the lock helper is not built: %r" % lock_tool)
    exe_name = ntpath.splitext(ntpath.basename(s.exe))[0]
    data = os.path.join(s.documents(), "Pellora")
    os.makedirs(os.path.join(data, "Data"), exist_ok=True)
    with open(os.path.join(data, "Data", "groups.txt"), "wb"):
        pass
    ini_path = os.path.join(data, "Settings.ini")
    with open(ini_path, "wb") as f:
        f.write(SETTINGS)
    check(es.run_value(s, exe_name) is None, "a Run value exists before the start")

    lock = subprocess.Popen(["wine", lock_tool, windows_path(ini_path)], env=s.env, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    s.processes.append(lock)
    first = lock.stdout.readline().decode("ascii", errors="replace").strip()
    check(first == "locked", "the lock helper says %r" % first)

    process = s.start()
    window = s.wait_for_window(process)
    s.wait_for_log_line(r"ERR, .*Settings\.ini could not be read")
    s.wait_for_log_line(r"Run entry left as it is")

    # The other program lets go before the close, so nothing but the program's own memory
    # of the failed read keeps it from writing the file.
    lock.stdin.close()
    released = lock.stdout.readline().decode("ascii", errors="replace").strip()
    check(released == "released", "the lock helper says %r" % released)
    check(lock.wait(timeout=30) == 0, "lock helper exit code")

    s.close_window(window)
    check(s.wait_exit(process, 30) == 0, "exit code")

    with open(ini_path, "rb") as f:
        check(f.read() == SETTINGS, "Settings.ini changed")
    check(not os.path.exists(ini_path + ".tmp"), "a temporary file was left")
    check(es.run_value(s, exe_name) is None, "the Run value was written from the defaults")
    lines = es.check_closing_lines(s)
    check(any("Settings not saved" in line for line in lines), "no log line about the skipped save")


if __name__ == "__main__":
    sys.exit(e2e.run(scenario))
