#!/usr/bin/env bash
# Installs the Debian package on a clean Debian 12 (bookworm) and takes it
# away again, as a person would with apt:
#   1. a bare minbase system: `apt-get install ./corvane_*.deb` brings in the
#      package's dependencies and nothing else; the installed program finds
#      every library, says its version and usage, and encrypts and decrypts
#      a file; `apt-get purge` and autoremove leave no file behind.
#   2. the same system with only what the check needs to see a window (Xvfb,
#      xdotool, xwd): the program installed again opens its window on a
#      private display with a scratch home, a screenshot of it goes to
#      SHOTDIR, it closes with Alt+F4, and the purge leaves no file behind.
# The bare system is made once with debootstrap and kept in
# $CORVANE_BOOKWORM_CACHE (default /var/cache/corvane-bookworm, downloaded
# packages beside it); each run works on an overlay of it that is thrown
# away. Needs root (chroot and mounts), debootstrap, the Debian mirror
# ($CORVANE_DEBIAN_MIRROR), and ImageMagick's convert for the screenshot.
#   tools/cleaninstall.sh DEB [SHOTDIR]
set -u

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 corvane_<version>_<arch>.deb [SHOTDIR]" >&2
    exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || { echo "FAIL: needs root for chroot and mounts, and there is no sudo" >&2; exit 1; }
    exec sudo --preserve-env=CORVANE_BOOKWORM_CACHE,CORVANE_DEBIAN_MIRROR "$0" "$@"
fi

deb=$(realpath -e "$1" 2>/dev/null) || { echo "FAIL: no package at $1" >&2; exit 1; }
shotdir=${2:-}
cache=${CORVANE_BOOKWORM_CACHE:-/var/cache/corvane-bookworm}
mirror=${CORVANE_DEBIAN_MIRROR:-http://deb.debian.org/debian}
checktools=(xvfb xauth xdotool x11-apps)

fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in debootstrap chroot dpkg-deb flock; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (apt-get install -y debootstrap)"
done
[ -x /usr/bin/convert ] || fail "/usr/bin/convert is missing (apt-get install -y imagemagick)"
version=$(dpkg-deb -f "$deb" Version) || fail "$deb is not a Debian package"
[ "$(dpkg-deb -f "$deb" Package)" = corvane ] || fail "$deb is not the corvane package"
if [ -n "$shotdir" ]; then
    mkdir -p "$shotdir" || fail "cannot make $shotdir"
    shotdir=$(realpath "$shotdir")
fi

# Stage timing: each stage prints how long it took when the next begins.
started=$(date +%s.%N)
stagename=""
stagestart=$started
stage() {
    local now
    now=$(date +%s.%N)
    [ -n "$stagename" ] && awk -v s="$stagestart" -v e="$now" -v n="$stagename" 'BEGIN { printf "  %-44s %6.1f s\n", n, e - s }'
    stagename=$1
    stagestart=$now
}

# The scratch system and everything mounted into it. The trap undoes the
# mounts in reverse order on every way out, ends whatever still runs inside
# the scratch root (only processes this script started live there), and
# deletes the scratch folder only when nothing is mounted below it any more.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/cleaninstall.XXXXXX")
root=$scratch/root
mounts=()
cleanup() {
    local status=$? pid link i
    trap - EXIT INT TERM
    for link in /proc/[0-9]*/root; do
        pid=${link#/proc/}
        pid=${pid%/root}
        [ "$(readlink "$link" 2>/dev/null)" = "$root" ] && kill -KILL "$pid" 2>/dev/null
    done
    sleep 0.2
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" 2>/dev/null ||
            echo "WARNING: could not unmount ${mounts[i]}" >&2
    done
    if grep -q " $scratch/" /proc/mounts; then
        echo "WARNING: mounts remain below $scratch; it is left in place" >&2
    else
        rm -rf "$scratch"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
mountin() {   # mountin TARGET MOUNT-ARGUMENTS...
    local target=$1
    shift
    mkdir -p "$target" || fail "cannot make $target"
    mount "$@" "$target" || fail "cannot mount $* on $target"
    mounts+=("$target")
}

# The clean system, made once. debootstrap writes a new folder that takes the
# cache's place only when it is complete, so a broken run never leaves half a
# system to be reused. The lock keeps two runs from making it at once.
stage "clean Debian 12 root"
mkdir -p "$cache/archives/partial" || fail "cannot make $cache"
exec 9>"$cache/lock"
flock 9
if [ ! -f "$cache/root/etc/debian_version" ]; then
    rm -rf "$cache/root.new"
    echo "making a Debian 12 root in $cache with debootstrap (once)"
    debootstrap --variant=minbase bookworm "$cache/root.new" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
        { tail -n 30 "$cache/debootstrap.log"; fail "debootstrap failed; its log is $cache/debootstrap.log"; }
    # The sources of an installed Debian 12: the release, its updates and
    # the security archive.
    cat >"$cache/root.new/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
    rm -rf "$cache/root.new/var/cache/apt/archives"/*.deb "$cache/root.new/var/lib/apt/lists"/*_Packages
    mv "$cache/root.new" "$cache/root" || fail "cannot move the new root into $cache"
fi
flock -u 9

# Each run works on an overlay of the cached root, or a copy where overlays
# cannot be mounted.
mkdir -p "$scratch/upper" "$scratch/work" "$root"
if mount -t overlay overlay -o "lowerdir=$cache/root,upperdir=$scratch/upper,workdir=$scratch/work" "$root" 2>/dev/null; then
    mounts+=("$root")
else
    cp -a "$cache/root/." "$root/" || fail "cannot copy the cached root"
fi
mountin "$root/proc" -t proc proc
mountin "$root/sys" -t sysfs -o ro sysfs
# A /dev of its own with the few devices a program needs, not the host's.
mountin "$root/dev" -t tmpfs -o mode=755,nosuid tmpfs
for node in "null 1 3" "zero 1 5" "full 1 7" "random 1 8" "urandom 1 9" "tty 5 0"; do
    read -r name major minor <<<"$node"
    mknod -m 666 "$root/dev/$name" c "$major" "$minor" || fail "cannot make /dev/$name"
done
mountin "$root/dev/pts" -t devpts -o newinstance,ptmxmode=0666 devpts
ln -s pts/ptmx "$root/dev/ptmx"
mountin "$root/dev/shm" -t tmpfs -o mode=1777,nosuid,nodev tmpfs
ln -s /proc/self/fd "$root/dev/fd"
# Downloaded packages are kept between runs; apt's cache is not part of the
# system being checked.
mountin "$root/var/cache/apt/archives" --bind "$cache/archives"
cp /etc/resolv.conf "$root/etc/resolv.conf" || fail "cannot give the root a resolver"
# Package scripts must not start services inside the scratch root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
cp "$deb" "$root/tmp/" || fail "cannot copy the package into the root"
debinroot=/tmp/$(basename "$deb")

inroot() {   # inroot COMMAND...: runs a command inside the scratch system
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}
# The scratch system is thrown away, so dpkg need not wait for each file to
# reach the disk.
aptget() { inroot apt-get -q -y -o Dpkg::Use-Pty=0 -o Dpkg::Options::=--force-unsafe-io "$@"; }

# The file list of the whole system but what apt, dpkg, debconf, man-db's
# index and the logs keep for themselves, the scratch folders (/tmp, /root)
# and the mounted ones.
listfiles() {
    (cd "$root" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./run -o -path ./tmp \
        -o -path ./root -o -path ./var/cache/apt -o -path ./var/lib/apt -o -path ./var/lib/dpkg \
        -o -path ./var/log -o -path ./var/cache/debconf -o -path ./var/cache/man \) -prune -o -print |
        LC_ALL=C sort) >"$1"
}

# installpackage LOG: apt-get install of the package; the names of the
# packages it brought in go to $scratch/pulled.
installpackage() {
    local before=$scratch/packages.before
    inroot dpkg-query -W -f '${Package}\n' | sort >"$before"
    aptget install "$debinroot" >"$1" 2>&1 || { cat "$1"; fail "apt-get install of the package failed"; }
    inroot dpkg-query -W -f '${Package}\n' | sort | comm -13 "$before" - >"$scratch/pulled"
    inroot dpkg-query -W -f '${Status} ${Version}' corvane 2>/dev/null | grep -q "install ok installed $version" ||
        fail "after apt-get install, dpkg does not hold corvane $version as installed"
}

# removeandcompare BEFORE-LIST LOG: purges the package and what it brought in
# and compares the system's files with the list from before the install.
removeandcompare() {
    local before=$1 log=$2 after=$scratch/after leftover=$scratch/leftover gone=$scratch/gone
    aptget remove --purge corvane >"$log" 2>&1 || { cat "$log"; fail "apt-get remove --purge corvane failed"; }
    aptget autoremove --purge >>"$log" 2>&1 || { cat "$log"; fail "apt-get autoremove --purge failed"; }
    inroot dpkg-query -W -f '${Status}\n' corvane 2>/dev/null | grep -q 'install ok installed' &&
        fail "corvane is still known to dpkg after the purge"
    listfiles "$after"
    # Dependencies that make a system account (dbus's messagebus) leave
    # the account and the backups the shadow tools write of its files;
    # Debian keeps accounts on purge, and they are none of the program's.
    comm -13 "$before" "$after" | grep -Ev '^\./etc/(passwd|group|shadow|gshadow)-$' >"$leftover"
    comm -23 "$before" "$after" >"$gone"
    if [ -s "$leftover" ]; then
        echo "files left behind after the purge:" >&2
        sed 's/^\./  /' "$leftover" >&2
        fail "the purge left $(wc -l <"$leftover") files behind"
    fi
    if [ -s "$gone" ]; then
        echo "files that were there before the install and are gone now:" >&2
        sed 's/^\./  /' "$gone" >&2
        fail "the install and purge took away $(wc -l <"$gone") files that were not the package's"
    fi
    # The desktop's MIME, launcher and icon caches keep their names but are
    # written again by the triggers: none may still name the program.
    local named
    named=$(cd "$root" && grep -rIl -i -e corvane -e vrex etc usr/share/mime usr/share/applications \
        usr/share/icons 2>/dev/null)
    [ -z "$named" ] || fail "after the purge these still name the program: $named"
}

# The whole check, stage by stage.
stage "apt-get update"
aptget update >"$scratch/update.log" 2>&1 || { cat "$scratch/update.log"; fail "apt-get update failed"; }

# 1. The bare system.
listfiles "$scratch/bare.before"
stage "install on the bare system"
installpackage "$scratch/install1.log"
echo "  apt brought in $(wc -l <"$scratch/pulled") packages: $(tr '\n' ' ' <"$scratch/pulled")"
stage "the installed program on the command line"
[ -x "$root/usr/bin/corvane" ] || fail "no /usr/bin/corvane after the install"
missinglibs=$(inroot ldd /usr/bin/corvane 2>&1 | grep 'not found')
[ -z "$missinglibs" ] || fail "libraries the package does not bring in: $missinglibs"
# The window draws its text in whatever face fontconfig gives for Arial and
# every icon, its own buttons among them, from the Font Awesome font.
fontsseen=$(inroot fc-list : family 2>&1) || fail "fc-list failed: $fontsseen"
[ -n "$fontsseen" ] || fail "the system has no font for the program's text"
grep -qx FontAwesome <<<"$fontsseen" || fail "the icon font FontAwesome is not installed; fonts: $fontsseen"
mkdir -p "$root/tmp/cli/home" "$root/tmp/cli/files"
cli() { inroot env HOME=/tmp/cli/home timeout 30 /usr/bin/corvane "$@"; }
cli --help >"$scratch/help" 2>&1 || { cat "$scratch/help"; fail "corvane --help failed"; }
grep -q -- '--encrypt' "$scratch/help" || { cat "$scratch/help"; fail "corvane --help shows no usage"; }
said=$(cli --version 2>&1)
[ "$said" = "Corvane $version" ] || fail "corvane --version says '$said', not 'Corvane $version'"
printf 'plain text to protect\n' >"$root/tmp/cli/files/note.txt"
printf 'a password\n' >"$root/tmp/cli/password"
cli --encrypt --quiet --password-file /tmp/cli/password /tmp/cli/files/note.txt >"$scratch/cli.log" 2>&1 ||
    { cat "$scratch/cli.log"; fail "the installed program failed to encrypt"; }
{ [ -f "$root/tmp/cli/files/note.txt.vrex" ] && [ ! -e "$root/tmp/cli/files/note.txt" ]; } ||
    fail "encrypting left: $(ls "$root/tmp/cli/files")"
cmp -s <(printf 'plain text to protect\n') "$root/tmp/cli/files/note.txt.vrex" && fail "the encrypted file is the plain text"
cli --decrypt --quiet --password-file /tmp/cli/password /tmp/cli/files/note.txt.vrex >"$scratch/cli.log" 2>&1 ||
    { cat "$scratch/cli.log"; fail "the installed program failed to decrypt"; }
[ "$(cat "$root/tmp/cli/files/note.txt" 2>/dev/null)" = 'plain text to protect' ] || fail "decrypting did not give the text back"
stage "purge and compare on the bare system"
removeandcompare "$scratch/bare.before" "$scratch/remove1.log"

# 2. With the tools to see the window.
stage "the check's own tools (${checktools[*]})"
aptget install --no-install-recommends "${checktools[@]}" >"$scratch/tools.log" 2>&1 ||
    { cat "$scratch/tools.log"; fail "cannot install ${checktools[*]}"; }
listfiles "$scratch/tools.before"
stage "install beside the tools"
installpackage "$scratch/install2.log"
stage "the installed program opens its window"
# Inside the root: a private Xvfb, the program with a scratch home, its
# window found by xdotool, the screen saved with xwd, then Alt+F4 and Enter
# on the close prompt, as a person closes it. Prints the window's geometry.
cat >"$root/tmp/gui.sh" <<'EOF'
set -u
xpid=""
cpid=""
trap '[ -n "$cpid" ] && kill -KILL "$cpid" 2>/dev/null; [ -n "$xpid" ] && kill "$xpid" 2>/dev/null' EXIT
: >/tmp/display
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>/tmp/display >/tmp/xvfb.log 2>&1 &
xpid=$!
i=0
while ! grep -q '[0-9]' /tmp/display; do
    i=$((i + 1))
    if [ $i -gt 100 ] || ! kill -0 "$xpid" 2>/dev/null; then echo "Xvfb did not start:"; cat /tmp/xvfb.log; exit 1; fi
    sleep 0.1
done
export DISPLAY=":$(tr -dc '0-9' </tmp/display)"
mkdir -p /tmp/gui/home
HOME=/tmp/gui/home /usr/bin/corvane >/tmp/gui/program.log 2>&1 &
cpid=$!
win=""
i=0
while [ -z "$win" ]; do
    i=$((i + 1))
    if [ $i -gt 150 ] || ! kill -0 "$cpid" 2>/dev/null; then
        echo "no window of the program within 30 s"; cat /tmp/gui/program.log; exit 1
    fi
    sleep 0.2
    win=$(xdotool search --onlyvisible --pid "$cpid" 2>/dev/null | head -n 1)
done
# The splash stands over the window for its first two seconds.
sleep 3.5
xdotool getwindowgeometry --shell "$win" >/tmp/gui/geometry
echo "title=\"$(xdotool getwindowname "$win")\"" >>/tmp/gui/geometry
xwd -root -silent >/tmp/gui/screen.xwd || { echo "xwd failed"; exit 1; }
xdotool windowfocus "$win" mousemove --window "$win" 300 300 click 1 2>/dev/null
sleep 0.3
xdotool keydown alt key F4 keyup alt 2>/dev/null
sleep 0.7
kill -0 "$cpid" 2>/dev/null && xdotool key Return 2>/dev/null
i=0
while kill -0 "$cpid" 2>/dev/null; do
    i=$((i + 1))
    [ $i -gt 50 ] && { echo "the program did not close on Alt+F4 and Enter"; cat /tmp/gui/program.log; exit 1; }
    sleep 0.2
done
wait "$cpid"
status=$?
cpid=""
[ "$status" -eq 0 ] || { echo "the program ended with status $status"; cat /tmp/gui/program.log; exit 1; }
EOF
inroot timeout 90 bash /tmp/gui.sh >"$scratch/gui.log" 2>&1 || { cat "$scratch/gui.log"; fail "the installed program did not show and close its window"; }
title=""
# shellcheck disable=SC1091
. "$root/tmp/gui/geometry"
echo "  window \"$title\" ${WIDTH}x${HEIGHT} at $X,$Y"
shot=$scratch/screen.png
/usr/bin/convert "$root/tmp/gui/screen.xwd" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -strip "$shot" ||
    fail "the screenshot could not be converted"
colours=$(/usr/bin/convert "$shot" -unique-colors txt:- 2>/dev/null | tail -n +2 | wc -l)
[ "$colours" -gt 8 ] || fail "the window shows $colours colours: it is blank"
if [ -n "$shotdir" ]; then
    cp "$shot" "$shotdir/cleaninstall-window.png" && echo "  screenshot: $shotdir/cleaninstall-window.png"
fi
settings=$(cd "$root/tmp/gui/home" && find . -type f | sed 's/^\.\///' | tr '\n' ' ')
echo "  the program wrote in its home: ${settings:-nothing}"
stage "purge and compare beside the tools"
removeandcompare "$scratch/tools.before" "$scratch/remove2.log"
stage ""
awk -v s="$started" -v e="$(date +%s.%N)" -v v="$version" \
    'BEGIN { printf "corvane %s installs, runs and purges cleanly on Debian 12 (%.1f s)\n", v, e - s }'
