#!/usr/bin/env bash
# Makes the portable archive BUILD/corvane-<version>-linux-<arch>.tar.gz:
# one folder corvane-<version> that runs from wherever it is unpacked (a USB
# stick), and keeps its settings beside the program there:
#   corvane            the program, which finds lib/ through its DT_RPATH
#                      $ORIGIN/lib (the CMake option CORVANE_PORTABLE)
#   lib/               the shared libraries a bare desktop may lack: SDL2,
#                      SDL2_image and its image libraries, FreeType,
#                      fontconfig, libdeflate, giflib, and what they need
#   fonts/             DejaVu for the text and Font Awesome for the icons,
#                      which the program reads from here beside the system's
#                      fonts, and alone where the system has no fonts
#   licences/          the Debian copyright file of every bundled package
# The libraries are the closure of the program's DT_NEEDED entries over the
# allow list below; a library on the deny list belongs to the system (the C
# library, the C++ runtime, X11, GL, Wayland, DRM, sound, D-Bus) and is not
# followed further. A library on neither list stops the packing: someone
# must decide where it belongs.
#   tools/portable.sh [BUILD]          (default build-portable)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-portable}

allow='^lib(SDL2-2\.0|SDL2_image-2\.0|freetype|fontconfig|png16|gif|deflate|jpeg|tiff|webp|sharpyuv|Lerc|jbig|brotlidec|brotlicommon|expat|samplerate|decor-0)\.so(\.[0-9]+)*$'
# The C++ runtime stays the system's: a desktop new enough for this C
# library has one at least as new, and a bundled older copy would break the
# GL drivers that SDL loads, which need the system's.
deny='^(linux-vdso\.so\.1|ld-linux-x86-64\.so\.2|lib(c|m|dl|rt|pthread|resolv|util|stdc\+\+|gcc_s|z|zstd|lzma|X11|X11-xcb|Xau|Xdmcp|Xext|Xcursor|Xi|Xfixes|Xrandr|Xrender|Xss|xcb(-.*)?|GL.*|EGL|OpenGL|gbm|drm|wayland-.*|xkbcommon|asound|pulse|dbus-1|udev|systemd)\.so(\.[0-9]+)*)$'
fonts=(/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
       /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf
       /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf /usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf
       /usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf)

fail() { echo "FAIL: $*" >&2; exit 1; }

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF -DCORVANE_BENCH=OFF -DCORVANE_EXAMPLES=OFF \
    -DCORVANE_PORTABLE=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target corvane
bin=$build/corvane/corvane
readelf -d "$bin" | grep -q 'Library rpath: \[\$ORIGIN/lib\]' ||
    fail "$bin has no DT_RPATH \$ORIGIN/lib: configure $build with -DCORVANE_PORTABLE=ON"
said=$("$bin" --version)
version=${said#Corvane }
[ -n "$version" ] && [ "$version" != "$said" ] || fail "$bin --version says '$said'"
name=corvane-$version
archive=$build/$name-linux-$(uname -m).tar.gz
stage=$build/portable
folder=$stage/$name
rm -rf "$stage"
mkdir -p "$folder/lib" "$folder/fonts" "$folder/licences"

# Where the loader finds each library the program needs, directly or not.
declare -A path
while read -r soname arrow file _; do
    [ "$arrow" = "=>" ] && [ "$file" != "not" ] && path[$soname]=$file
done < <(ldd "$bin")
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'; }
# The Debian package a file came from. dpkg knows each file by the path its
# package gives, which on a merged /usr may be the one without /usr.
owner() {
    local file real candidate
    file=$1
    real=$(realpath "$file")
    for candidate in "$file" "$real" "${real#/usr}" "/usr$file"; do
        dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1 && return 0
    done
    fail "no Debian package holds $file"
}

declare -A seen
packages=()
queue=()
while read -r soname; do queue+=("$soname $bin"); done < <(needed "$bin")
while [ ${#queue[@]} -gt 0 ]; do
    read -r soname user <<<"${queue[0]}"
    queue=("${queue[@]:1}")
    [ -n "${seen[$soname]:-}" ] && continue
    seen[$soname]=1
    if [[ $soname =~ $deny ]]; then
        continue
    elif [[ $soname =~ $allow ]]; then
        file=${path[$soname]:-}
        [ -n "$file" ] || fail "$soname (needed by $user) is not installed"
        cp -L "$file" "$folder/lib/$soname"
        packages+=("$(owner "$file")")
        while read -r next; do queue+=("$next $soname"); done < <(needed "$file")
    else
        fail "$soname (needed by $(basename "$user")) is on neither the allow nor the deny list of $0"
    fi
done
chmod 644 "$folder/lib"/*

for font in "${fonts[@]}"; do
    [ -f "$font" ] || fail "$font is missing (apt-get install fonts-dejavu-core fonts-font-awesome)"
    cp "$font" "$folder/fonts/"
    packages+=("$(owner "$font")")
done

# The program without its symbol table; the dynamic section, and with it
# the library path, stays.
strip --strip-unneeded -o "$folder/corvane" "$bin"
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
    [ -f "/usr/share/doc/$package/copyright" ] || fail "no copyright file for $package"
    cp "/usr/share/doc/$package/copyright" "$folder/licences/$package.copyright"
done

# The folder must work before it is packed: every bundled library resolves
# inside it, nothing is missing, and the program starts.
ldd "$folder/corvane" >"$stage/ldd.txt"
if grep -q 'not found' "$stage/ldd.txt"; then cat "$stage/ldd.txt"; fail "libraries not found"; fi
for lib in "$folder/lib"/*; do
    grep -q "^[[:space:]]*$(basename "$lib") => $(realpath "$folder/lib")/" "$stage/ldd.txt" ||
        { cat "$stage/ldd.txt"; fail "$(basename "$lib") does not resolve inside the folder"; }
done
[ "$("$folder/corvane" --version)" = "$said" ] || fail "the packed program does not start"

# The same files give the same archive: names sorted, owner root, the time
# of the last commit.
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" -cf - "$name" |
    gzip -9n >"$archive"
echo "$archive: $(du -k "$archive" | cut -f1) KiB, $(ls "$folder/lib" | wc -l) libraries: $(ls "$folder/lib" | tr '\n' ' ')"
