#!/usr/bin/env bash
# Starts the built program; without a display, says how to start it under Xvfb.
set -euo pipefail
build_dir=${1:-build}
app=$(find "$build_dir" -type f -name Partivox -perm -u+x | head -n 1)
[ -n "$app" ] || { echo "Partivox was not built (looked in $build_dir)"; exit 1; }
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display is set. To start Partivox on a virtual display:"
  echo "  xvfb-run -a -s '-screen 0 1440x1000x24' $app"
  echo "or without a window, driven by the tablet or browser remote:"
  echo "  $app --no-window"
  exit 1
fi
exec "$app"
