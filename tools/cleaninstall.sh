#!/usr/bin/env bash
# Installs the Debian package on a clean Debian system (Debian 12, bookworm,
# unless --suite names another, such as trixie for Debian 13) and takes it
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
# $CORVANE_<SUITE>_CACHE (default /var/cache/corvane-<suite>, downloaded
# packages beside it); each run works on an overlay of it that is thrown
# away. Needs root (chroot and mounts), debootstrap, the Debian mirror
# ($CORVANE_DEBIAN_MIRROR), and ImageMagick's convert for the screenshot.
#   tools/cleaninstall.sh [--suite SUITE] DEB [SHOTDIR]
set -u

suite=bookworm
if [ "${1:-}" = --suite ]; then
    suite=${2:-}
    shift 2 2>/dev/null || set --
fi
if [ -z "$suite" ] || [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 [--suite bookworm|trixie|...] corvane_<version>_<arch>.deb [SHOTDIR]" >&2
    exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || { echo "FAIL: needs root for chroot and mounts, and there is no sudo" >&2; exit 1; }
    exec sudo --preserve-env=CORVANE_BOOKWORM_CACHE,CORVANE_TRIXIE_CACHE,CORVANE_DEBIAN_MIRROR "$0" --suite "$suite" "$@"
fi

# shellcheck source=tools/debianroot.sh
. "$(dirname "$0")/debianroot.sh"
# shellcheck source=tools/xvfb.sh
. "$(dirname "$0")/xvfb.sh"

deb=$(realpath -e "$1" 2>/dev/null) || fail "no package at $1"
shotdir=${2:-}
cachevar=CORVANE_$(tr '[:lower:]' '[:upper:]' <<<"$suite")_CACHE
cache=${!cachevar:-/var/cache/corvane-$suite}
mirror=${CORVANE_DEBIAN_MIRROR:-http://deb.debian.org/debian}
system=$(debianname "$suite")
checktools=(xvfb xauth xdotool x11-apps)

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

started=$(date +%s.%N)
stage "clean $system root"
cachedroot "$suite" "$cache" "$mirror"
scratchroot "$cache"
cp "$deb" "$root/tmp/" || fail "cannot copy the package into the root"
debinroot=/tmp/$(basename "$deb")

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
    # apt never takes away a protected package on its own: on Debian 13 the
    # desktop libraries' recommendations (libdecor's GTK plug-in, dconf, the
    # D-Bus user session) bring in systemd as the init system. What the
    # install brought in and autoremove kept is purged by name, so the
    # comparison still sees everything the package caused.
    local kept
    kept=$(inroot dpkg-query -W -f '${Status} ${Package}\n' | awk '$3 == "installed" { print $4 }' | sort |
        comm -12 - "$scratch/pulled" | tr '\n' ' ')
    if [ -n "$kept" ]; then
        echo "  autoremove kept $(wc -w <<<"$kept") packages the install brought in, purged by name: $kept"
        aptget purge --allow-remove-essential $kept >>"$log" 2>&1 || { cat "$log"; fail "apt-get purge of $kept failed"; }
    fi
    listfiles "$after"
    # Dependencies that make a system account (dbus's messagebus) leave
    # the account and the backups the shadow tools write of its files;
    # Debian keeps accounts on purge, and they are none of the program's.
    # The purge of systemd leaves the files its set-up wrote for the
    # machine (its id, the locale and console settings, the mount table
    # link, the folders of its private services).
    local ignored='^\./etc/(passwd|group|shadow|gshadow)-$'
    [[ " $kept " == *" systemd "* ]] &&
        ignored+='|^\./etc/(machine-id|mtab|vconsole\.conf|default/locale)$|^\./var/(cache|lib)/private$'
    comm -13 "$before" "$after" | grep -Ev "$ignored" >"$leftover"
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
cp "$(dirname "$0")/xvfb.sh" "$root/tmp/xvfb.sh" || fail "cannot copy xvfb.sh into the root"
cat >"$root/tmp/gui.sh" <<'EOF'
set -u
. /tmp/xvfb.sh
xvfbsession
startxvfb
export DISPLAY=":$number"
mkdir -p /tmp/gui/home
HOME=/tmp/gui/home /usr/bin/corvane >/tmp/gui/program.log 2>&1 &
cpid=$!
waitwindow /tmp/gui/program.log || exit 1
# The splash stands over the window for its first two seconds.
sleep 3.5
xdotool getwindowgeometry --shell "$win" >/tmp/gui/geometry
echo "title=\"$(xdotool getwindowname "$win")\"" >>/tmp/gui/geometry
xwd -root -silent >/tmp/gui/screen.xwd || { echo "xwd failed"; exit 1; }
closewindow || { cat /tmp/gui/program.log; exit 1; }
wait "$cpid"
status=$?
cpid=""
[ "$status" -eq 0 ] || { echo "the program ended with status $status"; cat /tmp/gui/program.log; exit 1; }
EOF
inroot timeout 90 bash /tmp/gui.sh >"$scratch/gui.log" 2>&1 || { cat "$scratch/gui.log"; fail "the installed program did not show and close its window"; }
title=""
# shellcheck disable=SC1091
. "$root/tmp/gui/geometry"
shot=$scratch/screen.png
said=$(windowshot "$root/tmp/gui/screen.xwd" "${WIDTH}x${HEIGHT}+${X}+${Y}" "$shot") || fail "the window is blank: $said"
echo "  window \"$title\" ${WIDTH}x${HEIGHT} at $X,$Y, $said"
if [ -n "$shotdir" ]; then
    cp "$shot" "$shotdir/cleaninstall-window.png" && echo "  screenshot: $shotdir/cleaninstall-window.png"
fi
settings=$(cd "$root/tmp/gui/home" && find . -type f | sed 's/^\.\///' | tr '\n' ' ')
echo "  the program wrote in its home: ${settings:-nothing}"
stage "purge and compare beside the tools"
removeandcompare "$scratch/tools.before" "$scratch/remove2.log"
stage ""
awk -v s="$started" -v e="$(date +%s.%N)" -v v="$version" \
    -v on="$system" 'BEGIN { printf "corvane %s installs, runs and purges cleanly on %s (%.1f s)\n", v, on, e - s }'
