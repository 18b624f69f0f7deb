#!/usr/bin/env bash
# Turns the manual's source into the PDF that the program carries.
#
#   build-manual.sh <manual.ms> <pictures folder> <work folder> <output.pdf>
#
# Each picture (a PNG made by `make screenshots`, copied here by docs/update-pictures.sh)
# becomes a one-page PDF that groff's PDF device places; the picture's pixel size goes to
# a macro file so the manual can size it. The result depends only on the inputs: the dates
# that the PDF writer stamps are replaced by one fixed date of the same length.
set -euo pipefail
source_file=$1 pictures=$2 work=$3 output=$4

need() { command -v "$1" >/dev/null 2>&1 || { echo "build-manual: '$1' is missing: install the Debian package $2" >&2; exit 1; }; }
need groff groff
need gropdf groff
need img2pdf img2pdf
need perl perl

mkdir -p "$work/pictures"
sizes="$work/pictures.tmac"
: >"$sizes.new"
for png in "$pictures"/*.png; do
  [ -e "$png" ] || continue
  name=$(basename "$png" .png)
  img2pdf --nodate "$png" -o "$work/pictures/$name.pdf"
  # Width and height are the big-endian words at bytes 16 and 20 of a PNG file.
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
  printf '.ds picture-%s-file %s\n.nr picture-%s-width %s\n.nr picture-%s-height %s\n' \
    "$name" "$work/pictures/$name.pdf" "$name" "$width" "$name" "$height" >>"$sizes.new"
done
mv "$sizes.new" "$sizes"

# -k reads the source as UTF-8; the ms macros lay out the document.
groff -k -ms -Tpdf -dpictures="$sizes" "$source_file" >"$output.new"

# The PDF writer stamps the present moment; a fixed date keeps every build of the same
# source byte for byte the same. The digits keep their count, so no offset in the file moves.
date_stamp=${SOURCE_DATE_EPOCH:+$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y%m%d%H%M%S)}
date_stamp=${date_stamp:-20000101000000}
LC_ALL=C perl -0777 -pi -e "s/(\\/(?:CreationDate|ModDate) \\(D:)\\d{14}/\${1}$date_stamp/g" "$output.new"
mv "$output.new" "$output"
