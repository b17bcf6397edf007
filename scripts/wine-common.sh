# Shared Wine helpers, sourced by wine-run and the end-to-end tests.
# Expects WINEPREFIX and HOME to be set.

# Creates the prefix once (concurrent callers wait for the first one) and applies the
# settings every test relies on: windows keep their own positions without a window
# manager, and Chinese text has a font to fall back to.
pellora_ensure_prefix() {
  mkdir -p "$HOME" "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.pellora-ready" ]; then
      wine wineboot -i </dev/null >/dev/null 2>&1 || true
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
      for family in "Tahoma" "DejaVu Sans" "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "Segoe UI" "Arial"; do
        wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
          /v "$family" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f </dev/null >/dev/null 2>&1
      done
      wineserver -w || true
      touch "$WINEPREFIX/.pellora-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
}

# Starts the prefix's server and services with their output on /dev/null, so that no
# Wine helper process holds the caller's pipes open after the program ends.
pellora_start_services() {
  wineserver -p30 </dev/null >/dev/null 2>&1 || true
  wine rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1 || true
}
