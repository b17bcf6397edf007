"""A second start by the same user writes its own log, ends at once with code 0 and
makes no window; the first instance runs on."""

import re
import sys
import time

import pellora_e2e as e2e
from pellora_e2e import check


def scenario(s):
    first = s.start()
    first_window = s.wait_for_window(first)
    s.wait_for_log_line(r"  Monitor\[0\] : ")
    # The second start then falls into another second and so gets its own file.
    time.sleep(1.2)
    first_file = s.log_files()[0]
    first_lines = e2e.read_log(first_file)

    started = time.monotonic()
    second = s.start()
    windows = set()
    while second.poll() is None and time.monotonic() - started < 20:
        windows.update(e2e.xdotool_search("--pid", str(second.pid)))
        time.sleep(0.05)
    code = s.wait_exit(second, 1)
    elapsed = time.monotonic() - started
    check(code == 0, "second start ended with code %r" % code)
    check(elapsed < 8, "second start took %.1f s" % elapsed)
    check(not windows, "second start made windows %r" % sorted(windows))

    files = s.log_files()
    check(len(files) == 2 and files[0] == first_file, "expected two log files, found %r" % files)
    lines = e2e.check_log_format(files[1])
    messages = [e2e.message(line) for line in lines]
    check(messages[0] == e2e.APP_STARTS, "second log starts with %r" % lines[0])
    check(messages[1] == "Release version", "second log has no product line: %r" % lines[1])
    check(any(re.match(r"  Monitor\[0\] : ", m) for m in messages), "second log has no monitor line")
    check(messages[-2:] == [e2e.ALREADY_RUNNING, e2e.APP_ENDS],
          "second log does not end with Already running, App Ends: %r" % lines[-2:])
    check(all(e2e.level_and_function(line) == ("INF", "WinMain") for line in lines[-2:]), "%r" % lines[-2:])
    check(messages.count(e2e.APP_STARTS) == 1, "second log holds more than one start")

    # The first instance was not disturbed.
    check(first.poll() is None, "the first instance ended")
    check(e2e.read_log(first_file) == first_lines, "the first instance's log changed")
    check(first_window in e2e.xdotool_search("--pid", str(first.pid)), "the first window is gone")

    s.close_window(first_window)
    check(s.wait_exit(first, 30) == 0, "first instance exit code")
    check(e2e.message(e2e.read_log(first_file)[-1]) == e2e.CLOSE_LOGGERS, "first log does not end cleanly")


if __name__ == "__main__":
    sys.exit(e2e.run(scenario))
