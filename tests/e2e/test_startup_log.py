"""A start writes its log file with the banner, the version and the environment; a
window close ends the program cleanly with "App Ends" and then "Close Loggers"."""

import os
import re
import subprocess
import sys

import pellora_e2e as e2e
from pellora_e2e import check


def screen_size():
    out = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True).stdout.split()
    return int(out[0]), int(out[1])


def check_start_lines(lines, version):
    expected = [
        ("WinMain", re.escape(e2e.APP_STARTS)),
        ("LogProductInfo", "Release version"),
        ("LogProductInfo", re.escape(version)),
        ("LogRuntimeEnvironmentInfo", r"OS : Platform ID = \d+, Version = \d+\.\d+\.\d+ .*"),
        ("LogRuntimeEnvironmentInfo", r"(?i)Windows Directory : C:\\windows"),
        ("LogRuntimeEnvironmentInfo", r"(?i)System Directory : C:\\windows\\system32"),
        ("LogRuntimeEnvironmentInfo", r"User : \S.*"),
        ("LogRuntimeEnvironmentInfo", r"(?i)Working Directory : [A-Z]:\\.*"),
        ("LogRuntimeEnvironmentInfo", r"Monitor Count : 1"),
        ("LogRuntimeEnvironmentInfo", r"  Monitor\[0\] : %d, %d" % screen_size()),
    ]
    check(len(lines) >= len(expected), "too few lines: %r" % lines)
    for index, (function, pattern) in enumerate(expected):
        level, actual_function = e2e.level_and_function(lines[index])
        check(level == "INF" and actual_function == function and re.fullmatch(pattern, e2e.message(lines[index])),
              "line %d is %r, expected %s() # %s" % (index + 1, lines[index], function, pattern))
    return len(expected)


def scenario(s):
    process = s.start()
    window = s.wait_for_window(process)
    s.wait_for_log_line(r"  Monitor\[0\] : ")

    files = s.log_files()
    check(len(files) == 1, "expected one log file, found %r" % files)
    check(e2e.LOG_FILE_NAME.match(os.path.basename(files[0])), "log file name %r" % files[0])
    start_count = check_start_lines(e2e.check_log_format(files[0]), s.args.version)

    s.close_window(window)
    code = s.wait_exit(process, 30)
    check(code == 0, "exit code %r" % code)

    lines = e2e.check_log_format(files[0])
    check_start_lines(lines, s.args.version)
    messages = [e2e.message(line) for line in lines]
    check(e2e.APP_ENDS in messages, "no App Ends line: %r" % lines[start_count:])
    check(messages[-1] == e2e.CLOSE_LOGGERS, "the last line is not Close Loggers: %r" % lines[-1])
    check(messages.index(e2e.APP_ENDS) < len(messages) - 1, "App Ends is not before Close Loggers")
    check(e2e.level_and_function(lines[-1]) == ("INF", "~TEdgeForm::TEdgeForm"), "Close Loggers line %r" % lines[-1])
    traced = [line for line in lines if "EnterFunc" in line or "ExitFunc" in line or ", DBG, " in line]
    check(not traced, "trace lines without debug.txt: %r" % traced)
    check(len(s.log_files()) == 1, "more log files appeared: %r" % s.log_files())


if __name__ == "__main__":
    sys.exit(e2e.run(scenario))
