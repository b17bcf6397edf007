"""A start removes the temporary files that saves cut short left beside the program's own
files, logs each removal before the windows read anything, and leaves every other file."""

import os
import sys

import pellora_e2e as e2e
from pellora_e2e import check

REMOVED = "Removed the stale temporary file "


def put(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def scenario(s):
    data = os.path.join(s.documents(), "Pellora")
    group = os.path.join(data, "Data", "20110517140307123")
    put(os.path.join(data, "Settings.ini"), b"[EdgeForm]\r\nVisbleHeight=7\r\n")
    own = [os.path.join(data, "Settings.ini.tmp"),
           os.path.join(data, "Data", "groups.txt.tmp"),
           os.path.join(group, "settings.txt.tmp"),
           os.path.join(group, "config.txt.tmp")]
    for path in own:
        put(path, b"[Group]\r\nCou")
    foreign = [os.path.join(data, "notes.tmp"),
               os.path.join(data, "Data", "Back.bmp.tmp"),
               os.path.join(group, "Notes.lnk.tmp")]
    for path in foreign:
        put(path, b"keep me")

    process = s.start()
    window = s.wait_for_window(process)
    s.wait_for_log_line(r"User Culture: ")

    for path in own:
        check(not os.path.exists(path), "%s was left" % path)
    for path in foreign:
        check(os.path.exists(path) and open(path, "rb").read() == b"keep me", "%s was touched" % path)

    lines = e2e.check_log_format(s.log_files()[-1])
    messages = [e2e.message(line) for line in lines]
    removals = [i for i, m in enumerate(messages) if m.startswith(REMOVED)]
    check(len(removals) == len(own), "expected %d removal lines, found %r" % (len(own), [messages[i] for i in removals]))
    check(all(e2e.level_and_function(lines[i]) == ("INF", "RemoveStaleTempFiles") for i in removals),
          "removal lines: %r" % [lines[i] for i in removals])
    culture = next(i for i, m in enumerate(messages) if m.startswith("User Culture: "))
    monitors = max(i for i, m in enumerate(messages) if m.startswith("Monitor Count : "))
    check(all(monitors < i < culture for i in removals),
          "the removals are not logged between the start lines and the windows' first line")
    # The settings written before the start were read, not lost with their temporary twin.
    check(b"VisbleHeight=7" in open(os.path.join(data, "Settings.ini"), "rb").read(), "Settings.ini changed")

    s.close_window(window)
    check(s.wait_exit(process, 30) == 0, "exit code")


if __name__ == "__main__":
    sys.exit(e2e.run(scenario))
