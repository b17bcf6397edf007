"""The panel from the keyboard, in English and in Chinese: typing part of a name and Enter
launch the right shortcut; Tab, an arrow and Enter launch one without typing; Delete sends
a shortcut to the Recycle Bin and Ctrl+Z brings back its file, its list entry and its
place; a separate program reads the groups and shortcuts by name through the panel's
accessible objects. The English run leaves a picture of a filtered panel for the README."""

import os
import re
import shutil
import subprocess
import sys

import pellora_e2e as e2e
import journey as j
from pellora_e2e import check

LOCALE = "zh_CN.UTF-8"
# Reading order: Tools (top left) before Games (lower right), whatever groups.txt says.
GAMES = ("Games", (440, 280, 3, 1, 1, 2))
TOOLS = ("Tools", (40, 48, 3, 1, 1, 5))
TOOL_NAMES = ("Alpha", "Beta", "Gamma")
GAME_NAMES = ("Delta", "Chess Board")


def ensure_locale():
    folder = j.env_path("PELLORA_E2E_LOCALES")
    if not os.path.isdir(os.path.join(folder, LOCALE)):
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["localedef", "-i", "zh_CN", "-f", "UTF-8", os.path.join(folder, LOCALE)],
                       capture_output=True, text=True)
    check(os.path.isdir(os.path.join(folder, LOCALE)), "the zh_CN locale could not be made")
    return folder


def read_tree(s, hwnd):
    """The accessible tree of a window as the reader program prints it: (kind, fields)."""
    result = subprocess.run(["wine", j.env_path("PELLORA_E2E_READER"), str(hwnd)], env=s.env,
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    text = result.stdout.decode("utf-8", errors="replace").replace("\r", "")
    check(result.returncode == 0, "the reader failed (%d): %s" % (result.returncode, text[-400:]))
    return [line.split("\t") for line in text.splitlines() if line]


def scenario_in(language):
    def body(s):
        if language == "zh":
            s.env["LOCPATH"] = ensure_locale()
            s.env["LANG"] = LOCALE
            s.env["LC_ALL"] = LOCALE
        folder = j.copy_program(s)
        targets = os.path.join(s.work, "targets")
        os.makedirs(targets)
        for name in TOOL_NAMES + GAME_NAMES:
            shutil.copyfile(j.env_path("PELLORA_E2E_TARGET"), os.path.join(targets, name + ".exe"))

        def started(name):
            return os.path.isfile(os.path.join(targets, name + ".exe.started"))

        def links(group):
            return [n for n, _ in j.group_links(s, group)]

        j.make_init_data(s, folder, [
            GAMES + ([(n + ".lnk", os.path.join(targets, n + ".exe")) for n in GAME_NAMES],),
            TOOLS + ([(n + ".lnk", os.path.join(targets, n + ".exe")) for n in TOOL_NAMES],),
        ])
        process = j.start(s)
        if language == "zh":
            s.wait_for_log_line(r"User Culture: zh_CN$")

        # Type to find: "board" finds "Chess Board"; Enter launches it and the panel hides.
        j.show_panel(s)
        j.park_pointer()
        j.type_text("BOARD")
        if language == "en":
            j.wait_until(lambda: j.readme_screenshot(s, "panel-filtered.png") and True, "a picture", 5)
        j.key("Return")
        j.wait_until(lambda: started("Chess Board"), "Chess Board to start from the filter")
        check(not any(started(n) for n in TOOL_NAMES + ("Delta",)), "the filter launched another shortcut")
        j.wait_panel_hidden(s)

        # Without typing: Tab lands on the first group read (Tools), Right on Beta.
        j.show_panel(s)
        j.park_pointer()
        j.key("Tab", "Right", "Return")
        j.wait_until(lambda: started("Beta"), "Beta to start from the keyboard")
        check(not started("Alpha") and not started("Gamma"), "the keyboard launched another shortcut")

        # The focus stays in Tools when the panel comes back: Home is its first shortcut,
        # Alpha, which Delete sends to the Recycle Bin; Ctrl+Z brings it back.
        j.show_panel(s)
        j.park_pointer()
        alpha = os.path.join(j.model_folder(s), "Tools", "Alpha.lnk")
        alpha_bytes = open(alpha, "rb").read()
        config = os.path.join(j.model_folder(s), "Tools", "config.txt")
        config_bytes = open(config, "rb").read()
        j.key("Home", "Delete")
        j.wait_until(lambda: links("Tools") == ["Beta.lnk", "Gamma.lnk"], "Alpha deleted from the list")
        check(not os.path.exists(alpha), "Alpha's file is still in the group")
        j.key("ctrl+z")
        j.wait_until(lambda: links("Tools") == list(n + ".lnk" for n in TOOL_NAMES), "Alpha back in its place")
        check(open(alpha, "rb").read() == alpha_bytes, "Alpha's file did not come back as it was")
        check(open(config, "rb").read() == config_bytes, "the group's list did not come back as it was")

        # A screen reader's view: the groups in reading order, the shortcuts by name.
        tree = read_tree(s, j.panel(s).hwnd)
        lists = [line for line in tree if line[0] == "list"]
        items = [(line[1], line[3], line[6]) for line in tree if line[0] == "item"]
        check(len(lists) == 2, "the reader found %d lists: %r" % (len(lists), tree))
        group_word = "组" if language == "zh" else "Group"
        check(re.fullmatch(group_word + r" ?1", lists[0][2]) and re.fullmatch(group_word + r" ?2", lists[1][2]),
              "the lists are named %r" % [line[2] for line in lists])
        expected = [("0", n) for n in TOOL_NAMES] + [("1", n) for n in GAME_NAMES]
        check([(g, n) for g, n, _ in items] == expected, "the reader found the shortcuts %r" % items)
        open_word = "打开" if language == "zh" else "Open"
        check(all(action == open_word for _, _, action in items), "default actions %r" % items)

        j.exit_program(s, process)
    return body


def main():
    args = e2e.parse_arguments()
    base = os.path.abspath(args.work)
    codes = []
    for language in ("en", "zh"):
        args.work = os.path.join(base, language)
        codes.append(e2e.run_scenario(args, scenario_in(language)))
    return 0 if all(code == 0 for code in codes) else 1


if __name__ == "__main__":
    sys.exit(main())
