"""Packages the test build's Pellora.exe with scripts/package and checks what comes out:
the portable zip's exact contents, the stripped program and its symbol file, and the
installer run silently under Wine in a prefix of its own: installed files, Start-menu
shortcut, the entry in the installed-programs list, the logon Run value with the
auto-start option on and off, refusal while Pellora runs, and an uninstall that removes
all of it but the user's data in Documents\\Pellora.

Prints PASSED, or the first fault and FAILED.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_manifest import faults as manifest_faults  # noqa: E402
from pe_resources import RT_MANIFEST, resource  # noqa: E402

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pellora"
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
# What Wine runs in every prefix beside the programs started in it.
WINE_OWN_PROGRAMS = {"wineserver", "wineserver64", "services.exe", "winedevice.exe", "plugplay.exe", "svchost.exe", "explorer.exe",
                     "rpcss.exe", "conhost.exe", "start.exe", "tabtip.exe", "wineboot.exe", "rundll32.exe"}
ZIP_CONTENTS = ["Pellora.exe", "README.txt", "LICENSE.txt"]
INSTALLED_FILES = {"Pellora.exe", "README.txt", "LICENSE.txt", "Uninstall.exe"}
# What the installer writes for a user without settings who turns auto start off.
SETTINGS_AUTO_START_OFF = b"[MainForm]\r\nIsAutoStartEnabled=0\r\n"


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


STARTED = time.monotonic()


def step(name):
    """A line per step with the time so far, to see where a slow run spends it."""
    print(f"[{time.monotonic() - STARTED:5.1f} s] {name}", flush=True)


class Prefix:
    """A Wine prefix and HOME of this test's own, kept between runs like the unit tests'."""

    def __init__(self, work, source):
        self.root = os.path.join(work, "prefix")
        self.env = dict(os.environ, WINEPREFIX=self.root, HOME=os.path.join(work, "home"), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d")
        common = os.path.join(source, "scripts", "wine-common.sh")
        # A server of this prefix left from a broken run would hold old processes.
        # A server of this prefix left from a broken run would hold old processes. The
        # new one stays up between the steps (each new server costs seconds), its
        # services started with no pipe of ours to hold open.
        self.shell('wineserver -k 2>/dev/null; . "$1"; pellora_ensure_prefix; wineserver -p; pellora_start_services',
                   common)
        folders = self.wine("cmd", "/c", "echo", "%USERPROFILE%*%APPDATA%*%LOCALAPPDATA%").stdout
        parts = [p.strip() for p in folders.strip().split("*")]
        check(len(parts) == 3, f"Wine named no user folders: {folders!r}")
        profile, appdata, local = parts
        self.documents = profile + "\\Documents"
        self.start_menu = appdata + "\\Microsoft\\Windows\\Start Menu\\Programs"
        self.local = local
        self.install_dir = local + "\\Programs\\Pellora"

    def shell(self, script, *args):
        subprocess.run(["bash", "-c", script, "bash", *args], env=self.env, check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)

    def wine(self, *command, timeout=60):
        return subprocess.run(["wine", *command], env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, errors="replace", timeout=timeout)

    def wait_idle(self):
        """Waits until no program but Wine's own runs in the prefix (the uninstaller
        may run on from a copy of itself after the started one has returned)."""

        def programs():
            found = []
            for pid in filter(str.isdigit, os.listdir("/proc")):
                try:
                    with open(f"/proc/{pid}/environ", "rb") as f:
                        if f"WINEPREFIX={self.root}".encode() not in f.read().split(b"\0"):
                            continue
                    with open(f"/proc/{pid}/cmdline", "rb") as f:
                        command = f.read().split(b"\0")[0].decode(errors="replace")
                except OSError:
                    continue
                name = command.replace("\\", "/").rsplit("/", 1)[-1].lower()
                if name not in WINE_OWN_PROGRAMS:
                    found.append(command)
            return found

        end = time.monotonic() + 60
        while found := programs():
            check(time.monotonic() < end, f"still running after a minute: {found}")
            time.sleep(0.2)

    def unix(self, windows_path):
        check(re.match(r"^[Cc]:\\", windows_path), f"not a C: path: {windows_path}")
        return os.path.join(self.root, "drive_c", *windows_path[3:].split("\\"))

    def reg_values(self, key):
        """The key's values as {name: (type, data)}, or None when the key does not exist."""
        result = self.wine("reg", "query", key)
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.splitlines():
            match = re.match(r"^    (\S+)    (REG_\w+)    ?(.*)$", line)
            if match:
                values[match.group(1)] = (match.group(2), match.group(3))
        return values

    def reg_value(self, key, name):
        result = self.wine("reg", "query", key, "/v", name)
        if result.returncode != 0:
            return None
        for line in result.stdout.splitlines():
            match = re.match(r"^    (.+?)    (REG_\w+)    ?(.*)$", line)
            if match and match.group(1) == name:
                return match.group(2), match.group(3)
        return None

    def reg_add(self, key, name, data):
        result = self.wine("reg", "add", key, "/v", name, "/t", "REG_SZ", "/d", data, "/f")
        check(result.returncode == 0, f"reg add {key} {name} failed: {result.stderr}")

    def reg_delete(self, key, name=None):
        self.wine("reg", "delete", key, *(["/v", name] if name else []), "/f")


def package(args, out):
    shutil.rmtree(out, ignore_errors=True)
    result = subprocess.run([sys.executable, args.package, "--exe", args.exe, "--out", out], capture_output=True,
                            text=True, timeout=300)
    check(result.returncode == 0, f"scripts/package failed:\n{result.stdout}\n{result.stderr}")
    base = os.path.join(out, f"Pellora-{args.version}-x64")
    names = sorted(os.listdir(out))
    expected = sorted(os.path.basename(base + s) for s in (".zip", "-setup.exe", ".debug"))
    check(names == expected, f"dist holds {names}, expected {expected}")
    return base


def section_names(objdump, path):
    output = subprocess.run([objdump, "-h", path], capture_output=True, text=True, check=True).stdout
    return {m.group(1) for m in re.finditer(r"^\s*\d+\s+(\S+)\s", output, re.MULTILINE)}


def text_as_shipped(path):
    """The source text as the packages carry it: the same lines, each ended by CRLF."""
    with open(path, encoding="utf-8") as f:
        return ("\r\n".join(f.read().splitlines()) + "\r\n").encode("utf-8")


def check_zip(args, base, work):
    with zipfile.ZipFile(base + ".zip") as z:
        check(z.testzip() is None, "the zip is damaged")
        check(z.namelist() == ZIP_CONTENTS, f"the zip holds {z.namelist()}, expected {ZIP_CONTENTS}")
        for name, source in (("README.txt", "README.md"), ("LICENSE.txt", "LICENSE.txt")):
            data = z.read(name)
            check(data == text_as_shipped(os.path.join(args.source, source)),
                  f"{name} in the zip is not {source} with CRLF line ends")
            check(b"\n" not in data.replace(b"\r\n", b""), f"{name} has a line end other than CRLF")
        program = z.read("Pellora.exe")
    shipped = os.path.join(work, "Pellora.exe")
    with open(shipped, "wb") as f:
        f.write(program)

    found = manifest_faults(resource(shipped, RT_MANIFEST, 1) or b"", args.version)
    check(not found, f"the shipped program's manifest: {found}")
    sections = section_names(args.objdump, shipped)
    check(not any(s.startswith(".debug_") for s in sections), f"the shipped program is not stripped: {sections}")
    check(".gnu_debuglink" in sections, "the shipped program names no symbol file")
    dump = subprocess.run([args.objdump, "-s", "-j", ".gnu_debuglink", shipped], capture_output=True, text=True,
                          check=True).stdout
    # " address  hex words (padded)  text": the words lie between the address and two spaces.
    rows = [line[1:].split("  ")[0].split()[1:] for line in dump.splitlines() if re.match(r"^ [0-9a-f]+ ", line)]
    link = bytes.fromhex("".join(word for row in rows for word in row))
    symbols = os.path.basename(base + ".debug")
    named = link.split(b"\0")[0]
    check(named == symbols.encode(), f"the debug link names {named!r}, not {symbols}")
    # The test build carries DWARF; its symbol file must keep it.
    if any(s.startswith(".debug_") for s in section_names(args.objdump, args.exe)):
        check(".debug_info" in section_names(args.objdump, base + ".debug"), "the symbol file holds no .debug_info")
    return program


def run_installer(prefix, setup, *options):
    result = prefix.wine(setup, "/S", *options, timeout=120)
    prefix.wait_idle()
    return result.returncode


def check_installed(prefix, program, version):
    folder = prefix.unix(prefix.install_dir)
    check(os.path.isdir(folder), f"nothing installed in {prefix.install_dir}")
    present = set(os.listdir(folder))
    check(present == INSTALLED_FILES, f"installed files {sorted(present)}, expected {sorted(INSTALLED_FILES)}")
    with open(os.path.join(folder, "Pellora.exe"), "rb") as f:
        check(f.read() == program, "the installed Pellora.exe differs from the zip's")

    link = os.path.join(prefix.unix(prefix.start_menu), "Pellora.lnk")
    check(os.path.isfile(link), f"no Start-menu shortcut {prefix.start_menu}\\Pellora.lnk")
    with open(link, "rb") as f:
        data = f.read()
    target = prefix.install_dir + "\\Pellora.exe"
    check(target.encode("latin-1") in data or target.encode("utf-16-le") in data,
          f"the Start-menu shortcut does not start {target}")

    exe = prefix.install_dir + "\\Pellora.exe"
    uninstaller = prefix.install_dir + "\\Uninstall.exe"
    expected = {
        "DisplayName": ("REG_SZ", "Pellora"),
        "DisplayVersion": ("REG_SZ", version),
        "Publisher": ("REG_SZ", "The Pellora developers"),
        "UninstallString": ("REG_SZ", f'"{uninstaller}"'),
        "QuietUninstallString": ("REG_SZ", f'"{uninstaller}" /S'),
        "InstallLocation": ("REG_SZ", prefix.install_dir),
        "DisplayIcon": ("REG_SZ", exe),
        "NoModify": ("REG_DWORD", "0x1"),
        "NoRepair": ("REG_DWORD", "0x1"),
    }
    values = prefix.reg_values(UNINSTALL_KEY)
    check(values is not None, f"no {UNINSTALL_KEY}")
    for name, value in expected.items():
        check(values.get(name) == value, f"{UNINSTALL_KEY} {name} is {values.get(name)}, expected {value}")
    kind, size = values.get("EstimatedSize", (None, "0"))
    on_disk = sum(os.path.getsize(os.path.join(folder, n)) for n in present) // 1024
    check(kind == "REG_DWORD" and abs(int(size, 16) - on_disk) <= 8,
          f"EstimatedSize is {kind} {size}, the files take {on_disk} KB")


def wait_for(condition, seconds, what):
    end = time.monotonic() + seconds
    while not condition():
        check(time.monotonic() < end, f"timed out waiting for {what}")
        time.sleep(0.2)


def check_refused_while_running(prefix, setup):
    """A running Pellora is not replaced or removed under it: silent runs give up. On
    the way, the program shows that it reads the switch the installer wrote for it:
    with auto start off it removes a Run value it finds."""
    folder = prefix.unix(prefix.install_dir)
    prefix.reg_add(RUN_KEY, "Pellora", f'"{prefix.install_dir}\\Pellora.exe"')
    readme = os.path.join(folder, "README.txt")
    with open(readme, "wb") as f:
        f.write(b"kept while Pellora runs")
    running = subprocess.Popen(["wine", prefix.install_dir + "\\Pellora.exe"], env=prefix.env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        # The group list is written once the program holds its one-instance mutex.
        groups = os.path.join(prefix.unix(prefix.documents), "Pellora", "Data", "groups.txt")
        wait_for(lambda: os.path.isfile(groups) or running.poll() is not None, 60, "Pellora to start")
        check(running.poll() is None, "Pellora ended at once")
        # The edge window brings the Run value in line before the panel writes the groups.
        run_value = prefix.reg_value(RUN_KEY, "Pellora")
        check(run_value is None, f"Pellora kept the Run value {run_value} with its switch written off")
        code = prefix.wine(setup, "/S", "/AUTOSTART=1", timeout=120).returncode
        check(code != 0, "the installer reported success while Pellora was running")
        with open(readme, "rb") as f:
            check(f.read() == b"kept while Pellora runs", "the installer replaced files while Pellora was running")
        # _?= runs the uninstaller in place, so its exit code is the uninstall's.
        code = prefix.wine(prefix.install_dir + "\\Uninstall.exe", "/S", "_?=" + prefix.install_dir,
                           timeout=120).returncode
        check(code != 0, "the uninstaller reported success while Pellora was running")
        check(set(os.listdir(folder)) == INSTALLED_FILES, "the uninstaller removed files while Pellora was running")
    finally:
        prefix.wine("taskkill", "/f", "/im", "Pellora.exe")
        running.wait(timeout=30)
    prefix.wait_idle()


def clean(prefix):
    """Leaves nothing of an earlier run: the program, its data and its registry entries."""
    for path in (prefix.install_dir, prefix.documents + "\\Pellora", prefix.local + "\\Pellora"):
        shutil.rmtree(prefix.unix(path), ignore_errors=True)
    link = os.path.join(prefix.unix(prefix.start_menu), "Pellora.lnk")
    if os.path.exists(link):
        os.remove(link)
    prefix.reg_delete(UNINSTALL_KEY)
    prefix.reg_delete(RUN_KEY, "Pellora")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--package", required=True, help="scripts/package")
    parser.add_argument("--exe", required=True, help="the test build's Pellora.exe")
    parser.add_argument("--version", required=True, help="the project's version")
    parser.add_argument("--source", required=True, help="the source tree")
    parser.add_argument("--work", required=True, help="a folder of this test's own")
    parser.add_argument("--objdump", required=True)
    args = parser.parse_args()
    args.work = os.path.abspath(args.work)
    os.makedirs(args.work, exist_ok=True)
    prefix = None
    try:
        step("packaging")
        base = package(args, os.path.join(args.work, "dist"))
        program = check_zip(args, base, args.work)
        setup = base + "-setup.exe"

        step("the prefix")
        prefix = Prefix(args.work, args.source)
        clean(prefix)
        quoted_exe = f'"{prefix.install_dir}\\Pellora.exe"'
        documents = os.path.join(prefix.unix(prefix.documents), "Pellora")
        settings = os.path.join(documents, "Settings.ini")

        # A first install with auto start: everything in place, the Run value as the
        # program itself writes it, and no user data made.
        step("install with auto start")
        check(run_installer(prefix, setup, "/AUTOSTART=1") == 0, "the installer failed")
        check_installed(prefix, program, args.version)
        run_value = prefix.reg_value(RUN_KEY, "Pellora")
        check(run_value == ("REG_SZ", quoted_exe), f"Run value Pellora is {run_value}, expected {quoted_exe}")
        check(not os.path.exists(documents), "the installer made Documents\\Pellora with auto start on")

        # Installed again without it: the Run value goes, and the program's own switch
        # is written off for this user, who has no settings yet.
        step("install without auto start")
        check(run_installer(prefix, setup, "/AUTOSTART=0") == 0, "the second install failed")
        check_installed(prefix, program, args.version)
        run_value = prefix.reg_value(RUN_KEY, "Pellora")
        check(run_value is None, f"Run value Pellora is {run_value} with auto start off")
        check(os.path.isfile(settings), "no Settings.ini with auto start off")
        with open(settings, "rb") as f:
            written = f.read()
        check(written == SETTINGS_AUTO_START_OFF, f"Settings.ini holds {written!r}")

        if os.environ.get("DISPLAY"):
            step("install and uninstall while Pellora runs")
            check_refused_while_running(prefix, setup)
        else:
            print("no DISPLAY: the check against a running Pellora is left out")

        # The user's data, the icon cache, and a Run value as the program writes it.
        marker = os.path.join(documents, "Data", "kept.txt")
        os.makedirs(os.path.dirname(marker), exist_ok=True)
        with open(marker, "w") as f:
            f.write("the user's own")
        with open(settings, "rb") as f:
            settings_before = f.read()
        cache = os.path.join(prefix.unix(prefix.local), "Pellora", "IconCache.bin")
        os.makedirs(os.path.dirname(cache), exist_ok=True)
        with open(cache, "wb") as f:
            f.write(b"cache")
        prefix.reg_add(RUN_KEY, "Pellora", quoted_exe)

        step("uninstall")
        result = prefix.wine(prefix.install_dir + "\\Uninstall.exe", "/S", timeout=120)
        prefix.wait_idle()
        check(result.returncode == 0, f"the uninstaller failed: {result.returncode}")
        check(not os.path.exists(prefix.unix(prefix.install_dir)), "the program folder is still there")
        check(not os.path.exists(os.path.join(prefix.unix(prefix.start_menu), "Pellora.lnk")),
              "the Start-menu shortcut is still there")
        check(prefix.reg_values(UNINSTALL_KEY) is None, f"{UNINSTALL_KEY} is still there")
        run_value = prefix.reg_value(RUN_KEY, "Pellora")
        check(run_value is None, f"Run value Pellora is still there: {run_value}")
        check(not os.path.exists(os.path.dirname(cache)), "the icon cache folder is still there")
        check(os.path.isfile(marker), "the uninstaller deleted the user's data")
        with open(marker) as f:
            check(f.read() == "the user's own", "the uninstaller changed the user's data")
        with open(settings, "rb") as f:
            check(f.read() == settings_before, "the uninstaller changed Settings.ini")
    except (Failure, subprocess.SubprocessError, OSError) as error:
        print(error)
        print("FAILED")
        return 1
    finally:
        if prefix is not None:
            subprocess.run(["wineserver", "-k"], env=prefix.env, stderr=subprocess.DEVNULL)
    step("PASSED")
    return 0


if __name__ == "__main__":
    sys.exit(main())
