#!/usr/bin/env bash
# Copies the manual's pictures from the screenshots that `make screenshots` made into
# docs/pictures, without transparency or time stamps, so the next build puts them into the
# manual. Run it after `make screenshots` and commit the pictures that changed.
#
#   docs/update-pictures.sh [build dir]
set -euo pipefail
build_dir=${1:-build}
docs=$(cd "$(dirname "$0")" && pwd)
shots="$build_dir/screenshots"
command -v convert >/dev/null || { echo "convert is missing: install the Debian package imagemagick"; exit 1; }
for name in main-window main-perform-page settings-page loopback-warning remote-setup device-in-use-dialog; do
  [ -f "$shots/$name.png" ] || { echo "missing $shots/$name.png: run make screenshots first"; exit 1; }
  convert "$shots/$name.png" -background '#13161a' -alpha remove -alpha off -strip \
    -define png:exclude-chunks=date,time "PNG24:$docs/pictures/$name.png"
  echo "docs/pictures/$name.png"
done
