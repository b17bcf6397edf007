"""With debug.txt in the log folder the function trace appears in the log."""

import os
import re
import sys

import pellora_e2e as e2e
from pellora_e2e import check

EXIT_MESSAGE = re.compile(r"ExitFunc \d+(\.\d+)?(e[-+]\d+)?")


def scenario(s):
    log_folder = s.log_folder()
    os.makedirs(log_folder)
    with open(os.path.join(log_folder, "debug.txt"), "w"):
        pass

    process = s.start()
    window = s.wait_for_window(process)
    s.close_window(window)
    check(s.wait_exit(process, 30) == 0, "exit code")

    files = s.log_files()
    check(len(files) == 1, "expected one log file, found %r" % files)
    lines = e2e.check_log_format(files[0])

    # Every entry line has its exit line later, nested properly, both at DBG.
    open_functions = []
    entered = []
    for line in lines:
        level, function = e2e.level_and_function(line)
        text = e2e.message(line)
        if text == "EnterFunc":
            check(level == "DBG", "entry line not at DBG: %r" % line)
            open_functions.append(function)
            entered.append(function)
        elif text.startswith("ExitFunc"):
            check(level == "DBG" and EXIT_MESSAGE.fullmatch(text), "bad exit line %r" % line)
            check(open_functions and open_functions[-1] == function, "exit without entry: %r" % line)
            open_functions.pop()
    check(not open_functions, "functions never left: %r" % open_functions)
    for function in ("TEdgeForm::TEdgeForm", "TMainForm::TMainForm", "~TMainForm::TMainForm",
                     "~TEdgeForm::TEdgeForm"):
        check(function in entered, "no trace of %s" % function)

    messages = [e2e.message(line) for line in lines]
    check(messages[0] == e2e.APP_STARTS, "first line %r" % lines[0])
    check(messages[-1] == e2e.CLOSE_LOGGERS, "last line %r" % lines[-1])
    # The edge window's own trace ends before the log is closed.
    check(messages[-3:-1] == ["EnterFunc", messages[-2]] and EXIT_MESSAGE.fullmatch(messages[-2]),
          "the edge window's destructor trace does not precede Close Loggers: %r" % lines[-3:])
    check(messages.index(e2e.APP_ENDS) < messages.index(e2e.CLOSE_LOGGERS), "App Ends after Close Loggers")


if __name__ == "__main__":
    sys.exit(e2e.run(scenario))
