# Shared Wine helpers, sourced by wine-run and the end-to-end tests.
# Expects WINEPREFIX and HOME to be set.

# What the prefix settings below are at; a prefix marked with an older value (or with
# an empty marker, from before the value was kept) gets the settings again.
PELLORA_PREFIX_SETTINGS=2

# Creates the prefix once (concurrent callers wait for the first one) and applies the
# settings every test relies on: windows keep their own positions without a window
# manager, Chinese text has a font to fall back to, and a crash ends the program at once
# with its backtrace on stderr instead of opening a dialog that waits for a click.
pellora_ensure_prefix() {
  mkdir -p "$HOME" "$(dirname "$WINEPREFIX")"
  (
    flock 9
    local marker="$WINEPREFIX/.pellora-ready"
    if [ "$(cat "$marker" 2>/dev/null)" != "$PELLORA_PREFIX_SETTINGS" ]; then
      if [ ! -f "$marker" ]; then
        wine wineboot -i </dev/null >/dev/null 2>&1 || true
      fi
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
      wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
      for family in "Tahoma" "DejaVu Sans" "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "Segoe UI" "Arial"; do
        wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
          /v "$family" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f </dev/null >/dev/null 2>&1
      done
      # The registry reaches the disk when the server ends (a template prefix is copied).
      wineserver -w || true
      echo "$PELLORA_PREFIX_SETTINGS" >"$marker"
    fi
  ) 9>"$WINEPREFIX.lock"
}

# Starts the prefix's server and services with their output on /dev/null, so that no
# Wine helper process holds the caller's pipes open after the program ends.
pellora_start_services() {
  wineserver -p30 </dev/null >/dev/null 2>&1 || true
  wine rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1 || true
}
