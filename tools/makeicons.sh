#!/bin/sh
# Draws the program's icon at every size the desktop's hicolor theme asks for
# from corvane/desktop/corvane.svg, and writes the 64 px picture as a C array
# (corvane/desktop/appicondata.inc) that the program builds in for its
# window's own icon. The pictures are kept in the tree, so a build never
# needs ImageMagick; run this again after changing the drawing.
#   tools/makeicons.sh
set -eu
cd "$(dirname "$0")/.."
desktop=corvane/desktop
# ImageMagick reads SVG through rsvg-convert, so both must be installed.
convert=/usr/bin/convert
[ -x "$convert" ] || convert=convert
command -v rsvg-convert >/dev/null 2>&1 || { echo "rsvg-convert missing (librsvg2-bin)" >&2; exit 1; }

mkdir -p "$desktop/icons"
for size in 16 24 32 48 64 128 256; do
    # Drawn large and scaled down, so the small sizes are smoothed rather
    # than rendered with hairline strokes. No date chunks: the same drawing
    # always gives the same bytes.
    "$convert" -background none -density 384 "$desktop/corvane.svg" -resize "${size}x${size}" \
        -strip -define png:exclude-chunks=date,time "PNG32:$desktop/icons/corvane-$size.png"
done

# The 64 px picture as a C array, included by corvane/appicon.cpp.
out=$desktop/appicondata.inc
{
    echo "// Made by tools/makeicons.sh from $desktop/icons/corvane-64.png; do not edit."
    od -An -v -tx1 "$desktop/icons/corvane-64.png" | sed -e 's/ *$//' -e 's/  */ /g' -e 's/^ //' \
        -e 's/\([0-9a-f][0-9a-f]\)/0x\1,/g'
} >"$out"
ls -l "$desktop/icons" "$out"
