#!/usr/bin/env python3
"""Runs the deliberate-crash program under Wine in the test prefix and checks that the
crash is reported at once, with a backtrace, and that the program ends on its own.

With Wine's crash dialog on, the program would instead wait for a click that never comes.
Without it, the debugger's report takes a few seconds (half a minute on a machine busy
with builds), so the limit here only has to be finite."""
import re
import subprocess
import sys
import time

LIMIT_SECONDS = 120


def main():
    if len(sys.argv) != 4:
        print("usage: check_crash_report.py WINE_RUN CRASH_PROBE_EXE CRASH_REPORT_PATTERN")
        return 2
    wine_run, probe, crash_report = sys.argv[1], sys.argv[2], sys.argv[3]
    start = time.monotonic()
    try:
        result = subprocess.run([wine_run, probe], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=LIMIT_SECONDS)
    except subprocess.TimeoutExpired as timeout:
        print((timeout.output or b"").decode("utf-8", "replace"))
        print("FAILED: the crashed program was still running after %d s (a crash dialog?)" % LIMIT_SECONDS)
        return 1
    seconds = time.monotonic() - start
    output = result.stdout.decode("utf-8", "replace")
    print(output)
    failures = []
    if "crash probe: about to fault" not in output:
        failures.append("the probe did not start")
    if "still alive" in output:
        failures.append("the probe did not crash")
    # The exit code is not checked: after the debugger's report Wine gives 0 as often as
    # not. The test entries fail on the report's words instead (tests/CMakeLists.txt).
    if "Unhandled exception" not in output:
        failures.append("no report of the unhandled exception")
    if "Backtrace:" not in output:
        failures.append("no backtrace")
    if "CrashProbeFault" not in output:
        failures.append("the backtrace does not name the faulting function")
    if re.search(crash_report, output) is None:
        failures.append("the test entries' crash pattern %r does not match the report" % crash_report)
    if failures:
        print("FAILED: " + "; ".join(failures))
        return 1
    print("PASSED: the crash was reported with its backtrace and the program ended after %.1f s "
          "(exit code %d)" % (seconds, result.returncode))
    return 0


if __name__ == "__main__":
    sys.exit(main())
