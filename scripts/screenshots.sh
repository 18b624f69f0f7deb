#!/usr/bin/env bash
# Renders the look gallery (every themed widget and embedded image) to <build dir>/screenshots/looks-gallery.png.
set -euo pipefail
build_dir=${1:-build}
tests="$build_dir/tests/partivox_tests"
[ -x "$tests" ] || { echo "partivox_tests was not built (looked for $tests)"; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: install the package xvfb"; exit 1; }
out_dir="$(cd "$build_dir" && pwd)/screenshots"
mkdir -p "$out_dir"
PARTIVOX_SCREENSHOT_DIR="$out_dir" xvfb-run -a "$tests" --gtest_filter='LookGallery.*'
echo "Wrote $out_dir/looks-gallery.png"

# The three plugin editors at the sizes the plugin container gives them.
PARTIVOX_SCREENSHOT_DIR="$out_dir" xvfb-run -a "$tests" --gtest_filter='PluginEditorScreenshots.*'
echo "Wrote $out_dir/plugin-transposer.png, plugin-repeater.png and plugin-onload.png"

# The main window: menu bar, overlays, update notice; the input error dialog.
PARTIVOX_SCREENSHOT_DIR="$out_dir" xvfb-run -a -s "-screen 0 1440x1000x24" "$tests" --gtest_filter='MainWindowScreenshots.*'
echo "Wrote $out_dir/main-window.png, main-bypass.png, main-off.png, main-perform-page.png, device-in-use-dialog.png"

# The main window with the quit question open, from the whole-program quit test.
app=$(find "$build_dir" -type f -name Partivox -perm -u+x | head -n 1)
PARTIVOX_SCREENSHOT_DIR="$out_dir" PARTIVOX_APP="$app" PARTIVOX_CLOSE_WINDOW="$build_dir/tests/e2e/x11-close-window" \
  xvfb-run -a -s "-screen 0 1440x1000x24" bash "$(dirname "$0")/../tests/e2e/quit_dialog.sh" >/dev/null
echo "Wrote $out_dir/quit-dialog.png"

# The perform page: empty, assigned, selected, waiting and missing slots, page 2 mid-swipe,
# the slot menu and the dialog of a refused rename.
PARTIVOX_SCREENSHOT_DIR="$out_dir" xvfb-run -a -s "-screen 0 1440x1000x24" "$tests" --gtest_filter='PerformPageScreenshots.*'
echo "Wrote $out_dir/perform-page.png, perform-page-swipe.png, perform-slot-menu.png and rename-refused-dialog.png"
# The matrix page at the zooms 0.5, 1.0 and 2.5: a factory preset, a chord held, and a plugin editor open.
PARTIVOX_SCREENSHOT_DIR="$out_dir" xvfb-run -a -s "-screen 0 1440x1000x24" "$tests" --gtest_filter='MatrixScreenshots.*'
echo "Wrote $out_dir/matrix-page-zoom-{0.5,1.0,2.5}.png and matrix-editor-open-zoom-{0.5,1.0,2.5}.png"
# The settings page, the loopback warning, the remote set-up; the pictures of the manual come
# from these and the main window's (docs/update-pictures.sh copies them to docs/pictures).
PARTIVOX_SCREENSHOT_DIR="$out_dir" xvfb-run -a -s "-screen 0 1440x1000x24" "$tests" --gtest_filter='SettingsScreenshots.*'
echo "Wrote $out_dir/settings-page.png, loopback-warning.png and remote-setup.png"
# The browser remote's page in headless Chromium, at a phone's and a tablet's size, with a
# selected and a waiting slot: the real program in a network namespace of its own.
PARTIVOX_SCREENSHOT_DIR="$out_dir" PARTIVOX_APP="$app" PARTIVOX_SOURCE_DIR="$(cd "$(dirname "$0")/.." && pwd)" \
  xvfb-run -a -s "-screen 0 1440x1000x24" unshare --net sh -c 'ip link set lo up && exec "$0" --gtest_filter=WebRemoteBrowser.PagesFit*' \
  "$build_dir/tests/e2e/partivox_e2e" >/dev/null
echo "Wrote $out_dir/web-remote-phone.png and web-remote-tablet.png"
