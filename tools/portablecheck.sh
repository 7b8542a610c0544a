#!/usr/bin/env bash
# Proves the portable archive (tools/portable.sh) on a bare Debian 12:
#   - a minbase system with only the X client libraries, plus the desktop
#     libraries the portable folder leaves to the system (sound, Wayland,
#     DRM, D-Bus), and no font, no fontconfig configuration and none of the
#     packages whose libraries the folder carries (any that came in as a
#     dependency is taken out again with dpkg --force-depends);
#   - the archive unpacked by an ordinary user on a "stick" (a tmpfs at
#     /media/stick): ldd of the program finds every bundled library inside
#     the folder and nothing missing; `corvane --version`; a file encrypted
#     and decrypted from the command line;
#   - the window opened on an Xvfb display of the host (its socket is
#     mounted into the root), a screenshot of it in SHOTDIR, closed with
#     Alt+F4; the settings are written inside the folder and nothing in the
#     user's home.
# The bare system is made once with debootstrap and kept in
# $CORVANE_PORTABLE_CACHE (default /var/cache/corvane-portable); each run
# works on an overlay of it that is thrown away. Needs root, debootstrap,
# Xvfb, xdotool, xwd and ImageMagick's convert on the host.
#   tools/portablecheck.sh corvane-<version>-linux-x86_64.tar.gz [SHOTDIR]
set -u

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 corvane-<version>-linux-x86_64.tar.gz [SHOTDIR]" >&2
    exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || { echo "FAIL: needs root for chroot and mounts, and there is no sudo" >&2; exit 1; }
    exec sudo --preserve-env=CORVANE_PORTABLE_CACHE,CORVANE_DEBIAN_MIRROR "$0" "$@"
fi

tools=$(dirname "$(realpath "$0")")
# shellcheck source=tools/debianroot.sh
. "$tools/debianroot.sh"
# shellcheck source=tools/xvfb.sh
. "$tools/xvfb.sh"

archive=$(realpath -e "$1" 2>/dev/null) || fail "no archive at $1"
shotdir=${2:-}
cache=${CORVANE_PORTABLE_CACHE:-/var/cache/corvane-portable}
mirror=${CORVANE_DEBIAN_MIRROR:-http://deb.debian.org/debian}
xclient=(libx11-6 libxext6 libxcursor1 libxi6 libxrandr2 libxss1 libgl1 libxkbcommon0)
desktop=(libasound2 libpulse0 libwayland-client0 libwayland-cursor0 libwayland-egl1 libgbm1 libdrm2 libdbus-1-3)

for tool in debootstrap chroot flock Xvfb xdotool xwd; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing on the host"
done
[ -x /usr/bin/convert ] || fail "/usr/bin/convert is missing (apt-get install -y imagemagick)"
name=$(tar -tzf "$archive" | head -n 1 | cut -d/ -f1)
[[ $name == corvane-* ]] || fail "$archive does not hold a corvane-<version> folder"
version=${name#corvane-}
bundled=$(tar -tzf "$archive" | sed -n "s|^$name/lib/\(..*\)|\1|p")
[ -n "$bundled" ] || fail "$archive carries no libraries"
if [ -n "$shotdir" ]; then
    mkdir -p "$shotdir" || fail "cannot make $shotdir"
    shotdir=$(realpath "$shotdir")
fi

started=$(date +%s.%N)
stage "bare Debian 12 root with X client libraries"
cachedroot bookworm "$cache" "$mirror" "$(IFS=,; echo "${xclient[*]}")"
scratchroot "$cache"

stage "desktop libraries left to the system"
aptget update >"$scratch/update.log" 2>&1 || { cat "$scratch/update.log"; fail "apt-get update failed"; }
aptget install --no-install-recommends "${desktop[@]}" >"$scratch/desktop.log" 2>&1 ||
    { cat "$scratch/desktop.log"; fail "cannot install ${desktop[*]}"; }

stage "bundled packages taken out of the root"
owners=()
for lib in $bundled; do
    owner=$(inroot dpkg -S "*/$lib" 2>/dev/null | head -n 1 | cut -d: -f1)
    [ -n "$owner" ] && owners+=("$owner")
done
if [ ${#owners[@]} -gt 0 ]; then
    mapfile -t owners < <(printf '%s\n' "${owners[@]}" | sort -u)
    echo "  the root had ${owners[*]}, which the folder carries: taken out"
    inroot dpkg --purge --force-depends "${owners[@]}" >"$scratch/purge.log" 2>&1 ||
        { cat "$scratch/purge.log"; fail "cannot take out ${owners[*]}"; }
fi
for lib in $bundled; do
    inroot dpkg -S "*/$lib" >/dev/null 2>&1 && fail "the root still has a package with $lib"
done
[ -e "$root/etc/fonts" ] && fail "the root has a fontconfig configuration"
fontfiles=$(find "$root/usr/share/fonts" "$root/usr/local/share/fonts" -type f 2>/dev/null | wc -l)
[ "$fontfiles" -eq 0 ] || fail "the root has $fontfiles font files"
echo "  no fontconfig configuration and no font on the system"

stage "unpacked on the stick by a user"
inroot useradd --create-home --uid 4321 person || fail "cannot add a user"
mountin "$root/media/stick" -t tmpfs -o mode=1777,size=256m tmpfs
tar -xzf "$archive" -C "$root/media/stick" --no-same-owner --owner=4321 --group=4321 ||
    fail "cannot unpack $archive"
chown -R 4321:4321 "$root/media/stick/$name"
folder=/media/stick/$name
asperson() {
    chroot --userspec=4321:4321 "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/home/person LANG=C.UTF-8 "$@"
}

stage "libraries resolved inside the folder"
asperson ldd "$folder/corvane" >"$scratch/ldd.txt" 2>&1 || { cat "$scratch/ldd.txt"; fail "ldd failed"; }
if grep -q 'not found' "$scratch/ldd.txt"; then cat "$scratch/ldd.txt"; fail "libraries not found"; fi
for lib in $bundled; do
    grep -q "^[[:space:]]*$lib => $folder/lib/$lib " "$scratch/ldd.txt" ||
        { cat "$scratch/ldd.txt"; fail "$lib does not resolve inside the folder"; }
done
echo "  $(echo "$bundled" | wc -w) bundled libraries from $folder/lib," \
     "$(grep -c '=> /' "$scratch/ldd.txt") libraries in all"

stage "the command line"
said=$(asperson "$folder/corvane" --version 2>&1)
[ "$said" = "Corvane $version" ] || fail "corvane --version says '$said', not 'Corvane $version'"
mkdir -p "$root/home/person/files"
printf 'plain text to protect\n' >"$root/home/person/files/note.txt"
printf 'a password\n' >"$root/home/person/password"
chown -R 4321:4321 "$root/home/person/files" "$root/home/person/password"
asperson timeout 30 "$folder/corvane" --encrypt --quiet --password-file /home/person/password \
    /home/person/files/note.txt >"$scratch/cli.log" 2>&1 || { cat "$scratch/cli.log"; fail "encrypting failed"; }
{ [ -f "$root/home/person/files/note.txt.vrex" ] && [ ! -e "$root/home/person/files/note.txt" ]; } ||
    fail "encrypting left: $(ls "$root/home/person/files")"
asperson timeout 30 "$folder/corvane" --decrypt --quiet --password-file /home/person/password \
    /home/person/files/note.txt.vrex >"$scratch/cli.log" 2>&1 || { cat "$scratch/cli.log"; fail "decrypting failed"; }
[ "$(cat "$root/home/person/files/note.txt" 2>/dev/null)" = 'plain text to protect' ] ||
    fail "decrypting did not give the text back"
rm -f "$root/home/person/password"
rm -rf "$root/home/person/files"

stage "the window under Xvfb"
work=$scratch/x
mkdir -p "$work"
xpid=""
cpid=""
onexit='[ -n "$xpid" ] && kill "$xpid" 2>/dev/null'
startxvfb
export DISPLAY=":$number"
mountin "$root/tmp/.X11-unix" --bind /tmp/.X11-unix
# The subshell becomes the program, so its process id is the window's.
(exec chroot --userspec=4321:4321 "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/home/person LANG=C.UTF-8 \
    DISPLAY="$DISPLAY" "$folder/corvane" >"$scratch/program.log" 2>&1) &
cpid=$!
waitwindow "$scratch/program.log" || fail "the program opened no window"
# The splash stands over the window for its first two seconds.
sleep 3.5
eval "$(xdotool getwindowgeometry --shell "$win")"
xwd -root -silent >"$scratch/screen.xwd" || fail "xwd failed"
shot=$scratch/portable-window.png
said=$(windowshot "$scratch/screen.xwd" "${WIDTH}x${HEIGHT}+${X}+${Y}" "$shot") || fail "the window is blank: $said"
echo "  window ${WIDTH}x${HEIGHT}, $said"
[ -n "$shotdir" ] && cp "$shot" "$shotdir/" && echo "  screenshot: $shotdir/portable-window.png"
closewindow || { cat "$scratch/program.log"; fail "the window did not close"; }
wait "$cpid" || { cat "$scratch/program.log"; fail "the program ended with status $?"; }
cpid=""
[ -s "$scratch/program.log" ] && { echo "  the program said:"; sed 's/^/    /' "$scratch/program.log"; }

stage "settings beside the program"
written=$(cd "$root$folder" && find . -newer "$root$folder/corvane" -type f | sed 's|^\./||' | sort | tr '\n' ' ')
[ -n "$written" ] || fail "the program wrote nothing in its folder"
echo "  in the folder: $written"
inhome=$(cd "$root/home/person" && find . -type f ! -name '.bash*' ! -name '.profile' | sed 's|^\./||' | tr '\n' ' ')
[ -z "$inhome" ] || fail "the program wrote in the user's home: $inhome"
stage ""
awk -v s="$started" -v e="$(date +%s.%N)" -v v="$version" \
    'BEGIN { printf "the portable corvane %s runs on a bare Debian 12 (%.1f s)\n", v, e - s }'
