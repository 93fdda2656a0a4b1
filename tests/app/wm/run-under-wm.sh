#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program under Xvfb with the openbox window manager where both are installed, else
# without a display (its tests then skip themselves).
#   tests/app/wm/run-under-wm.sh TEST_PROGRAM [ARGS...]
set -euo pipefail
if ! command -v xvfb-run >/dev/null || ! command -v openbox >/dev/null || ! command -v xprop >/dev/null; then
  exec env -u DISPLAY -u WAYLAND_DISPLAY "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" bash -c '
  ready=$(mktemp -u)
  # openbox runs its --startup command once it manages windows; the name on the root window
  # comes earlier, while it may still be taking over the screen.
  openbox --sm-disable --startup "touch $ready" >/dev/null 2>&1 &
  wm=$!
  trap "kill $wm 2>/dev/null || true; rm -f $ready" EXIT
  for _ in $(seq 1 600); do
    [ -e "$ready" ] && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
  done
  "$@"
' _ "$@"
