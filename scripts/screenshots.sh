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
