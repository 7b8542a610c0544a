#!/usr/bin/env bash
# Installs the build into a scratch prefix with `cmake --install` and checks
# what the desktop will find there: the program, its launcher, the .vrex file
# type (registered with the shared MIME database of the prefix, so that a
# name ending in .vrex resolves to application/x-vrex) and the icon at every
# hicolor size with pictures of the size their folder names.
#   tools/desktopcheck.sh BUILD-FOLDER
set -u
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
bad() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 || { cat "$prefix/install.log"; exit 1; }
share=$prefix/share

[ -x "$prefix/bin/corvane" ] || bad "bin/corvane missing"

# The launcher: the keys the desktop needs, each exactly as meant.
launcher=$share/applications/corvane.desktop
if [ -f "$launcher" ]; then
    for line in '[Desktop Entry]' 'Type=Application' 'Name=Corvane' 'Exec=corvane %F' 'Icon=corvane' \
        'MimeType=application/x-vrex;' 'Categories=Utility;Security;' 'Terminal=false'; do
        grep -qxF "$line" "$launcher" || bad "the launcher lacks the line $line"
    done
    if command -v desktop-file-validate >/dev/null 2>&1; then
        desktop-file-validate "$launcher" || bad "desktop-file-validate rejects the launcher"
    fi
else
    bad "share/applications/corvane.desktop missing"
fi

# The file type, and the database built from it.
mime=$share/mime/packages/corvane.xml
if [ -f "$mime" ]; then
    if command -v xmllint >/dev/null 2>&1; then
        xmllint --noout "$mime" || bad "the MIME entry is not well-formed XML"
    fi
    if command -v update-mime-database >/dev/null 2>&1; then
        update-mime-database "$share/mime" >/dev/null 2>&1 || bad "update-mime-database failed"
        grep -q '^[0-9]*:application/x-vrex:\*\.vrex' "$share/mime/globs2" ||
            bad "the MIME database does not map *.vrex to application/x-vrex"
        grep -q '<comment>Corvane encrypted file</comment>' "$share/mime/application/x-vrex.xml" 2>/dev/null ||
            bad "the MIME database has no description of application/x-vrex"
    fi
else
    bad "share/mime/packages/corvane.xml missing"
fi

# The icons: a PNG of the named size in each folder, and the drawing.
pngsize() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d\n", $3 * 256 + $4, $7 * 256 + $8 }'; }
for size in 16 24 32 48 64 128 256; do
    icon=$share/icons/hicolor/${size}x${size}/apps/corvane.png
    if [ ! -f "$icon" ]; then
        bad "icon $size missing"
    elif [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
        bad "icon $size is not a PNG"
    elif [ "$(pngsize "$icon")" != "${size}x${size}" ]; then
        bad "icon $size is $(pngsize "$icon")"
    fi
done
svg=$share/icons/hicolor/scalable/apps/corvane.svg
if [ -f "$svg" ]; then
    if command -v xmllint >/dev/null 2>&1; then xmllint --noout "$svg" || bad "the SVG icon is not well-formed"; fi
else
    bad "scalable icon missing"
fi

[ "$failures" -eq 0 ] || exit 1
echo "desktop files installed and valid under a scratch prefix"
