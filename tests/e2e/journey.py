"""Support for the user-journey scenarios: drives Pellora through the mouse and the
keyboard (xdotool), asks the window system where its windows are (the e2e_tool helper,
run under Wine in the scenario's prefix), and reads the files the program keeps under
the user's documents folder.

Every wait here polls a state (a window, a file, a log line) until a deadline; nothing
relies on a fixed sleep to let the program catch up, except the short pauses between
the steps of a pointer drag, which the program needs to see as separate moves.
"""

import json
import os
import re
import shutil
import subprocess
import time

import pellora_e2e as e2e
from pellora_e2e import check, ScenarioFailure

# Window titles of the program.
EDGE_TITLE = "Pellora"
PANEL_TITLE = "MainForm"
MENU_CLASS = "#32768"

EDGE_SIZE = (100, 77)
GRID = 8

# The six groups of a first run without starting data, in creation order:
# (X, Y, Column, IsLarge, IsTitleVisible, BackgroundIndex).
DEFAULT_GROUPS = [
    (40, 48, 0, 1, 0, 5),
    (440, 424, 1, 0, 0, 4),
    (440, 216, 0, 1, 1, 1),
    (40, 224, 0, 1, 0, 6),
    (440, 48, 0, 1, 0, 0),
    (40, 408, 0, 1, 0, 3),
]

# Cell sizes by icon style and the group's frame around its grid.
CELL_LARGE = (60, 48)
CELL_LARGE_TEXT = (70, 80)
CELL_SMALL = (120, 24)
GROUP_EXTRA = (38, 47)
FIRST_CELL = (19, 26)
TOP_BAND = 30


def env_path(name):
    value = os.environ.get(name)
    check(value, "%s is not set: run the journeys through CTest" % name)
    check(not value.endswith(".exe") or os.path.isfile(value), "%s is not built: %s" % (name, value))
    return value


def wait_until(predicate, what, timeout=20, interval=0.1):
    """Polls `predicate` until it returns something true; returns that value."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = predicate()
            if value:
                return value
        except ScenarioFailure as error:
            last_error = error
        if time.monotonic() >= deadline:
            detail = " (last: %s)" % last_error if last_error else ""
            raise ScenarioFailure("timed out after %s s waiting for %s%s" % (timeout, what, detail))
        time.sleep(interval)


# ------------------------------------------------------------------ pointer and keys

def xdotool(*args):
    subprocess.run(["xdotool", *[str(a) for a in args]], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def move(x, y):
    xdotool("mousemove", x, y)


def click(x, y, button=1):
    xdotool("mousemove", x, y)
    time.sleep(0.05)
    xdotool("click", button)


def drag(start, end, steps=8, button=1):
    """Presses at `start`, moves to `end` in steps the program sees one by one, releases."""
    xdotool("mousemove", *start)
    time.sleep(0.1)
    xdotool("mousedown", button)
    time.sleep(0.1)
    for i in range(1, steps + 1):
        x = start[0] + (end[0] - start[0]) * i // steps
        y = start[1] + (end[1] - start[1]) * i // steps
        xdotool("mousemove", x, y)
        time.sleep(0.05)
    time.sleep(0.1)
    xdotool("mouseup", button)


def key(*names):
    for name in names:
        xdotool("key", name)
        time.sleep(0.05)


def type_text(text):
    xdotool("type", "--delay", 30, text)


# ------------------------------------------------------------------ the helper under Wine

class Window:
    def __init__(self, record):
        self.record = record
        self.hwnd = record["hwnd"]
        self.title = record["title"]
        self.cls = record["class"]
        self.visible = bool(record["visible"])
        self.enabled = bool(record["enabled"])
        self.alpha = record["alpha"]
        self.checked = record["checked"]
        self.rect = tuple(record["window"])
        self.client = tuple(record["client"])

    @property
    def left(self):
        return self.rect[0]

    @property
    def top(self):
        return self.rect[1]

    @property
    def width(self):
        return self.rect[2] - self.rect[0]

    @property
    def height(self):
        return self.rect[3] - self.rect[1]

    def screen(self, x, y):
        """Screen point of a point in client coordinates."""
        return self.client[0] + x, self.client[1] + y

    def __repr__(self):
        return "<%s %r %s visible=%s>" % (self.cls, self.title, self.rect, self.visible)


def tool(s, *args, timeout=30):
    """Runs the helper once with these arguments; returns its output."""
    result = subprocess.run(["wine", env_path("PELLORA_E2E_TOOL"), *[str(a) for a in args]], env=s.env,
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)
    check(result.returncode == 0, "e2e_tool %s failed (%d): %s" % (" ".join(map(str, args)), result.returncode,
                                                                     result.stderr.decode(errors="replace")[-400:]))
    return result.stdout.decode("utf-8", errors="replace")


def ask(s, question):
    """Asks the helper's serving process (started once per scenario) one question."""
    server = getattr(s, "journey_server", None)
    if server is None or server.poll() is not None:
        server = subprocess.Popen(["wine", env_path("PELLORA_E2E_TOOL"), "serve"], env=s.env,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        s.journey_server = server
        s.processes.append(server)
    server.stdin.write((question + "\n").encode())
    server.stdin.flush()
    lines = []
    while True:
        line = server.stdout.readline()
        check(line, "the window helper ended")
        line = line.decode("utf-8", errors="replace").rstrip("\r\n")
        if line == "end":
            return lines
        lines.append(line)


def windows(s):
    return [Window(json.loads(line)) for line in ask(s, "windows") if line.startswith("{")]


def children(s, window):
    return [Window(json.loads(line)) for line in ask(s, "children %d" % window.hwnd) if line.startswith("{")]


def find_windows(s, title=None, cls=None, visible=True):
    return [w for w in windows(s)
            if (title is None or w.title == title) and (cls is None or w.cls == cls)
            and (visible is None or w.visible == visible)]


def edge(s):
    found = [w for w in find_windows(s, title=EDGE_TITLE) if (w.width, w.height) == EDGE_SIZE]
    check(len(found) == 1, "expected one edge button, found %r" % found)
    return found[0]


def panel(s):
    found = find_windows(s, title=PANEL_TITLE, visible=None)
    check(len(found) == 1, "expected one panel window, found %r" % found)
    return found[0]


def menus(s):
    return find_windows(s, cls=MENU_CLASS)


# ------------------------------------------------------------------ the panel's slide

def panel_hidden(s):
    p = panel(s)
    return p if p.rect[3] <= 0 else None


def panel_shown(s):
    """The panel when it rests right under the edge button."""
    p = panel(s)
    e = edge(s)
    return p if p.visible and p.top == e.rect[3] and p.enabled else None


def wait_panel_hidden(s, timeout=20):
    return wait_until(lambda: panel_hidden(s), "the panel to slide up out of sight", timeout)


def wait_panel_shown(s, timeout=20):
    return wait_until(lambda: panel_shown(s), "the panel to slide down under the edge button", timeout)


def edge_click_point(s):
    """A point on the few pixel rows of the edge button that show below the screen's top."""
    e = edge(s)
    check(e.rect[3] > 0, "the edge button shows no row on the screen: %r" % (e.rect,))
    return (e.left + e.width // 2, max(0, e.rect[3] - 2))


def show_panel(s):
    """Clicks the edge button and waits for the panel under it."""
    if panel_shown(s):
        return panel(s)
    wait_panel_hidden(s)
    click(*edge_click_point(s))
    return wait_panel_shown(s)


def park_pointer():
    """Keeps the pointer off the panel's groups and tooltips: over empty panel space first
    (which ends the hover of a group and hides its tooltip), then the screen's corner."""
    move(1200, 700)
    time.sleep(0.1)
    move(1279, 799)


def start(s):
    """Starts the program, waits until the panel has slid out of sight after start-up."""
    process = s.start()
    s.wait_for_window(process)
    s.wait_for_log_line(r"  Monitor\[0\] : ")
    wait_until(lambda: find_windows(s, title=PANEL_TITLE, visible=None), "the panel window", 30)
    wait_panel_hidden(s, 30)
    return process


def exit_program(s, process, timeout=30):
    """Closes the edge button as a window manager would; the program saves and ends."""
    s.close_window(x_window(edge(s)))
    code = s.wait_exit(process, timeout)
    check(code == 0, "exit code %r" % code)


def exit_by_menu(s, process, timeout=30):
    """Exit Application from the panel's menu on empty panel space."""
    p = show_panel(s)
    point = empty_point(s)
    open_menu(s, *p.screen(*point))
    # Options ..., About ..., separator, Exit Application: the last item.
    key("End", "Return")
    code = s.wait_exit(process, timeout)
    check(code == 0, "exit code %r" % code)


# ------------------------------------------------------------------ menus

def open_menu(s, x, y):
    """Right click at a screen point; returns the popup menu window."""
    before = {w.hwnd for w in menus(s)}
    click(x, y, 3)
    return wait_until(lambda: next((w for w in menus(s) if w.hwnd not in before), None), "a popup menu at (%d, %d)" % (x, y))


def wait_menus_closed(s):
    wait_until(lambda: not menus(s), "the popup menus to close")


def menu_rows(s, menu_window, name):
    """Takes a picture of a popup menu window; returns its pixel rows (lists of RGB)."""
    path = os.path.join(s.work, name)
    x, y, r, b = menu_window.rect
    subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (r - x, b - y, x, y), "+repage",
                    "-depth", "8", path], check=True, env=s.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return read_ppm_rows(path)


def read_ppm_rows(png_path):
    """Decodes an image into rows of (r, g, b) through ImageMagick's plain PPM output."""
    data = subprocess.run(["convert", png_path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    # Binary PPM: "P6\n<w> <h>\n255\n" then RGB bytes.
    parts = data.split(b"\n", 3)
    check(parts[0] == b"P6", "unexpected image format from convert")
    width, height = map(int, parts[1].split())
    pixels = parts[3]
    rows = []
    for row in range(height):
        line = pixels[row * width * 3:(row + 1) * width * 3]
        rows.append([tuple(line[i:i + 3]) for i in range(0, len(line), 3)])
    return rows


# ------------------------------------------------------------------ files of the program

def data_folder(s):
    return os.path.join(s.documents(), "Pellora")


def model_folder(s):
    return os.path.join(data_folder(s), "Data")


def read_ini(path):
    """Sections and keys in lower case -> value, as the program reads them."""
    check(os.path.isfile(path), "missing file %s" % path)
    with open(path, "rb") as f:
        raw = f.read()
    if raw.startswith(b"\xff\xfe"):
        text = raw[2:].decode("utf-16-le")
    else:
        text = raw.decode("utf-8-sig")
    sections = {}
    current = None
    for line in text.splitlines():
        line = line.strip()
        if not line or line.startswith(";"):
            continue
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1].strip().lower(), {})
        elif "=" in line and current is not None:
            name, value = line.split("=", 1)
            current[name.strip().lower()] = value.strip()
    return sections


def ini_value(path, section, name, default=None):
    return read_ini(path).get(section.lower(), {}).get(name.lower(), default)


def settings_ini(s):
    return os.path.join(data_folder(s), "Settings.ini")


def group_names(s):
    """The group folder names in groups.txt order."""
    groups = read_ini(os.path.join(model_folder(s), "groups.txt")).get("group", {})
    count = int(groups.get("count", "0"))
    return [groups[str(i)] for i in range(count) if str(i) in groups]


def group_settings(s, name):
    ini = read_ini(os.path.join(model_folder(s), name, "settings.txt"))
    rect, style, background = ini.get("rect", {}), ini.get("iconstyle", {}), ini.get("background", {})
    return (int(rect.get("x", 0)), int(rect.get("y", 0)), int(rect.get("column", 0)),
            int(style.get("islarge", 1)), int(style.get("istitlevisible", 0)), int(background.get("index", -1)))


def group_links(s, name):
    """[(file name, tooltip flag)] of a group's config.txt, in display order."""
    ini = read_ini(os.path.join(model_folder(s), name, "config.txt"))
    links, tips = ini.get("link", {}), ini.get("linkisshowingtooltip", {})
    count = int(links.get("count", "0"))
    return [(links.get(str(i), ""), int(tips.get(str(i), "1"))) for i in range(count)]


def lnk_files(s, name):
    folder = os.path.join(model_folder(s), name)
    return sorted(f for f in os.listdir(folder) if f.lower().endswith(".lnk"))


def mtime(path):
    return os.stat(path).st_mtime_ns if os.path.exists(path) else None


def group_size(columns, rows, style=(1, 0)):
    is_large, is_title = style
    cell = CELL_SMALL if not is_large else (CELL_LARGE_TEXT if is_title else CELL_LARGE)
    return columns * cell[0] + GROUP_EXTRA[0], rows * cell[1] + GROUP_EXTRA[1]


def group_rect(settings, items=0):
    """The rectangle a group shows in panel client coordinates, from its settings."""
    x, y, column, is_large, is_title, _ = settings
    columns = column if column > 0 else 5
    rows = max(1, -(-items // columns))
    width, height = group_size(columns, rows, (is_large, is_title))
    return (x, y, x + width, y + height)


def empty_point(s):
    """A client point of the panel on no group: right of every group, under the top band."""
    p = panel(s)
    return (p.client[2] - p.client[0] - 60, p.client[3] - p.client[1] - 60)


def wine_path(path):
    """The Windows name of a host path (drive Z: maps the host's root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def registry_run_value(s, name="Pellora"):
    """The data of the Run value of that name, or None when it is missing."""
    result = subprocess.run(["wine", "reg", "query", r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run",
                             "/v", name], env=s.env, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    text = result.stdout.decode("utf-8", errors="replace")
    for line in text.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3 and parts[0] == name and parts[1].startswith("REG_"):
            return parts[2]
    return None


# ------------------------------------------------------------------ screenshots

def screenshot(s, name):
    """A screenshot in the scenario's folder."""
    return s.screenshot(name)


def readme_screenshot(s, name):
    """A screenshot that the README shows: kept in the scenario's folder and, when
    PELLORA_SCREENSHOTS names a folder (the scripts/screenshots command), copied there."""
    path = s.screenshot(name)
    target = os.environ.get("PELLORA_SCREENSHOTS")
    if target:
        os.makedirs(target, exist_ok=True)
        shutil.copyfile(path, os.path.join(target, name))
    return path


def copy_program(s, folder_name="program"):
    """Copies Pellora.exe into the scenario's folder (so starting data can lie beside it)."""
    folder = os.path.join(s.work, folder_name)
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, os.path.basename(s.exe))
    shutil.copyfile(s.exe, target)
    s.exe = target
    return folder


def log_lines(s):
    lines = []
    for path in s.log_files():
        lines.extend(e2e.read_log(path))
    return lines


def log_count(s, pattern):
    regex = re.compile(pattern)
    return sum(1 for line in log_lines(s) if regex.search(line))


# ------------------------------------------------------------------ X side

def x_window(window):
    """The mapped X window that shows a Wine window (found by title, position and size)."""
    for xid in e2e.xdotool_search("--all", "--onlyvisible", "--name", "^%s$" % re.escape(window.title)):
        geometry = subprocess.run(["xdotool", "getwindowgeometry", str(xid)], capture_output=True, text=True).stdout
        size = re.search(r"Geometry: (\d+)x(\d+)", geometry)
        if size and (int(size.group(1)), int(size.group(2))) == (window.width, window.height):
            return xid
    raise ScenarioFailure("no X window for %r" % window)


def x_opacity(xid):
    """_NET_WM_WINDOW_OPACITY of an X window as a fraction (1.0 when the property is absent)."""
    out = subprocess.run(["xprop", "-id", str(xid), "_NET_WM_WINDOW_OPACITY"], capture_output=True, text=True).stdout
    found = re.search(r"=\s*(\d+)", out)
    return int(found.group(1)) / 0xFFFFFFFF if found else 1.0


# ------------------------------------------------------------------ what the screen shows

def is_panel_grey(pixel):
    """The panel's own dark grey background (not a group's light gradient)."""
    return max(pixel) - min(pixel) < 12 and max(pixel) < 140


def is_group_colour(pixel):
    """Any of the seven light group backgrounds."""
    return min(pixel) >= 130 and not is_panel_grey(pixel)


def check_group_on_screen(rows, p, rect, what, outside=("right", "bottom"), scale=1.0):
    """A group's light background fills its content just inside each edge of `rect`
    (panel client coordinates), and the panel's grey shows just outside the named edges.
    At a display scaling above 100 % the distances from the edges grow with it."""
    left, top, right, bottom = rect
    side, above, beyond = (int(round(v * scale)) for v in (8, 10, 12))
    mid_x, mid_y = (left + right) // 2, (top + bottom) // 2
    inner = {"left": (left + side, mid_y), "right": (right - side, mid_y), "top": (mid_x, top + above),
             "bottom": (mid_x, bottom - above), "centre": (mid_x, mid_y)}
    for name, point in inner.items():
        x, y = p.screen(*point)
        check(is_group_colour(rows[y][x]), "%s: no group background near its %s edge at %r: %r"
              % (what, name, point, rows[y][x]))
    outer = {"left": (left - beyond, mid_y), "right": (right + beyond, mid_y), "top": (mid_x, top - beyond),
             "bottom": (mid_x, bottom + beyond)}
    for name in outside:
        x, y = p.screen(*outer[name])
        check(is_panel_grey(rows[y][x]), "%s: the panel is not grey beyond its %s edge at %r: %r"
              % (what, name, outer[name], rows[y][x]))


def screen_rows(s, name):
    return read_ppm_rows(screenshot(s, name))


def menu_items(s, menu_window, name):
    """Reads a popup menu from a picture of it: one entry per item, top to bottom, true
    when the item shows a check mark. Separators are left out. An item is a band of rows
    holding text (pixels unlike the row's own background, highlighted or not); its check
    mark is such pixels in the check column left of the text."""
    rows = menu_rows(s, menu_window, name)
    border, check_end, text_start = 3, 16, 18
    text_rows, check_rows = [], []
    for row in rows[border:len(rows) - border]:
        inner = row[border:len(row) - border]
        background = max(set(inner), key=inner.count)

        def differs(pixel):
            return sum(abs(a - b) for a, b in zip(pixel, background)) > 120
        text_rows.append(any(differs(p) for p in row[text_start:len(row) - border - 1]))
        check_rows.append(sum(1 for p in row[border:check_end] if differs(p)))
    items = []
    index = 0
    while index < len(text_rows):
        if not text_rows[index]:
            index += 1
            continue
        first = index
        while index < len(text_rows) and text_rows[index]:
            index += 1
        if index - first >= 4:  # a separator is a line of a row or two
            items.append(sum(check_rows[first:index]) >= 6)
    return items


def newest_menu(s, before):
    return wait_until(lambda: next((w for w in menus(s) if w.hwnd not in before), None), "a submenu")


def open_submenu(s, point, downs):
    """Opens a group menu at a screen point and its submenu at item `downs` (1-based);
    returns the submenu's window."""
    open_menu(s, *point)
    before = {w.hwnd for w in menus(s)}
    key(*(["Down"] * downs), "Right")
    return newest_menu(s, before)


def close_menus(s):
    for _ in range(3):
        if not menus(s):
            return
        key("Escape")
        time.sleep(0.1)
    wait_menus_closed(s)


# ------------------------------------------------------------------ starting data

def write_ini(path, sections):
    """Writes an INI file (UTF-8, CR LF) from [(section, [(key, value)])]."""
    lines = []
    for section, values in sections:
        lines.append("[%s]" % section)
        lines.extend("%s=%s" % (k, v) for k, v in values)
    with open(path, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


def make_init_data(s, folder, groups):
    """An InitData folder in `folder`: groups is [(folder name, settings tuple,
    [(link file name, target as a host path or a Windows path)])]."""
    init = os.path.join(folder, "InitData")
    os.makedirs(init)
    write_ini(os.path.join(init, "groups.txt"),
              [("Group", [("Count", len(groups))] + [(str(i), g[0]) for i, g in enumerate(groups)])])
    for name, settings, links in groups:
        group = os.path.join(init, name)
        os.makedirs(group)
        x, y, column, is_large, is_title, index = settings
        write_ini(os.path.join(group, "settings.txt"),
                  [("Rect", [("X", x), ("Y", y), ("Column", column)]),
                   ("IconStyle", [("IsLarge", is_large), ("IsTitleVisible", is_title)]),
                   ("Background", [("Index", index)])])
        for link, target in links:
            windows_name = target if re.match(r"^[A-Za-z]:\\", target) else wine_path(target)
            tool(s, "mklink", wine_path(os.path.join(group, link)), windows_name)
            check(os.path.isfile(os.path.join(group, link)), "the shell link %s was not written" % link)
        write_ini(os.path.join(group, "config.txt"),
                  [("Link", [("Count", len(links))] + [(str(i), l[0]) for i, l in enumerate(links)]),
                   ("LinkIsShowingToolTip", [(str(i), 1) for i in range(len(links))])])
    return init


def add_button(p):
    """Screen point of the panel's add-group button (top right of its top band)."""
    width = p.client[2] - p.client[0]
    return p.screen(width - 30 + 11, 2 + 12)


def stick_button(p):
    width = p.client[2] - p.client[0]
    return p.screen(width - 55 + 11, 2 + 12)


def highlighted_item_checked(s, menu_window, name):
    """Whether the highlighted item of a popup menu shows a check mark (for menus whose
    items are too tall to read whole, like the background menu with its pictures)."""
    rows = menu_rows(s, menu_window, name)
    border, check_end = 3, 16
    marked, highlighted = 0, 0
    for row in rows[border:len(rows) - border]:
        inner = row[border:len(row) - border]
        background = max(set(inner), key=inner.count)
        if background[2] - background[0] <= 80:  # not the highlight's blue
            continue
        highlighted += 1
        marked += sum(1 for p in row[border:check_end] if sum(abs(a - b) for a, b in zip(p, background)) > 120)
    check(highlighted > 0, "no highlighted item in %s" % name)
    return marked >= 6
