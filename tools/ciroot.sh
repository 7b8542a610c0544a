#!/usr/bin/env bash
# Runs the README's test command (`bash tools/setup.sh test`) inside a clean
# Debian 12 (bookworm) root: the base system of `debootstrap --variant=minbase`
# and nothing else but what tools/setup.sh installs itself, so a package that
# a developer's machine happens to have can no longer hide a missing install
# step.
#   tools/ciroot.sh [--with PKG[,PKG...]] [-- COMMAND...]
# --with installs further packages on top, in the run's throwaway copy only
# (for example the fonts a desktop may have); COMMAND replaces the test
# command and runs in the clone, as root, inside the root (`-- bash` gives a
# shell there). Needs root (chroot, mounts and namespaces), debootstrap and
# the Debian mirror ($CORVANE_DEBIAN_MIRROR). Answers the command's status.
#
# Sections: arguments and checks; the cache and its lock; entering a root;
# the minbase root; the root of the set-up list; the run.
#
# The cache ($CORVANE_CI_CACHE, default /var/cache/corvane-ci) keeps
#   minbase/        the debootstrap root, made again when older than
#                   $CORVANE_CI_MAXAGE days (default 30), and minbase.id,
#                   which names it;
#   roots/KEY/      a copy of it with the set-up list installed by
#                   `tools/setup.sh install`, KEY the hash of the list (and
#                   of the minbase it grew from): an unchanged list costs no
#                   download, a changed one starts again from minbase; the
#                   newest other one is kept for a branch with the old list;
#   archives/       apt's downloaded packages, shared by every root, so a
#                   changed list downloads only what is new.
# A run works on an overlay of its keyed root that is thrown away, so the
# test leaves nothing in the cache that could stand in for a missing package.
# The build folder is build-ciroot/ of the clone, seen as build/ inside the
# root, so it never mixes with a build/ configured on the host.
set -euo pipefail

# ---- arguments and checks ----

usage() {
    echo "usage: $0 [--with PKG[,PKG...]] [-- COMMAND...]" >&2
    exit 2
}
extra=()
while [ $# -gt 0 ]; do
    case $1 in
        --with)
            [ $# -ge 2 ] || usage
            IFS=, read -r -a more <<<"$2"
            extra+=("${more[@]}")
            shift 2
            ;;
        --with=*)
            IFS=, read -r -a more <<<"${1#--with=}"
            extra+=("${more[@]}")
            shift
            ;;
        --)
            shift
            break
            ;;
        *) usage ;;
    esac
done
command=("$@")
[ ${#command[@]} -gt 0 ] || command=(bash tools/setup.sh test)

if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || { echo "ciroot: needs root for chroot, mounts and namespaces, and there is no sudo" >&2; exit 1; }
    exec sudo --preserve-env=CORVANE_CI_CACHE,CORVANE_CI_MAXAGE,CORVANE_DEBIAN_MIRROR "$0" \
        ${extra[@]:+--with "$(IFS=,; echo "${extra[*]}")"} -- "${command[@]}"
fi

clone=$(cd "$(dirname "$0")/.." && pwd -P)
cache=${CORVANE_CI_CACHE:-/var/cache/corvane-ci}
maxage=${CORVANE_CI_MAXAGE:-30}
mirror=${CORVANE_DEBIAN_MIRROR:-http://deb.debian.org/debian}

fail() {
    echo "ciroot: FAIL: $*" >&2
    exit 1
}
for tool in debootstrap unshare chroot flock sha256sum; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (debootstrap and util-linux have the tools this needs)"
done

# Each stage says how long the one before it took.
started=$SECONDS
stagename=""
stagestart=$SECONDS
stage() {
    [ -n "$stagename" ] && echo "ciroot: $stagename: $((SECONDS - stagestart)) s"
    stagename=$1
    stagestart=$SECONDS
    [ -z "$stagename" ] || echo "ciroot: $stagename"
}

# The packages of the set-up list, one a line and sorted, read from the
# script itself so that the list has one home.
listpackages() {
    local block
    block=$(sed -n '/^packages=(/,/)[[:space:]]*$/p' "$clone/tools/setup.sh")
    [ -n "$block" ] || fail "no packages=( ... ) list in tools/setup.sh"
    bash -c "$block"$'\n''printf "%s\n" "${packages[@]}"' | LC_ALL=C sort -u
}

# ---- the cache and its lock ----

# A run holds the lock alone while it makes or removes roots and shares it
# while its command runs, so runs may test side by side but no root goes
# away under one of them.
mkdir -p "$cache/roots" "$cache/archives/partial" || fail "cannot make $cache"
exec 9>"$cache/lock"
if ! flock -n 9; then
    echo "ciroot: waiting for another run that holds $cache/lock"
    flock 9
fi

scratch=""
unfinished=""
child=""
cleanup() {
    local status=$?
    trap - EXIT INT TERM
    set +e
    # unshare ignores SIGTERM while it waits, and the namespace's first
    # process ignores every signal from outside but SIGKILL. Killed, unshare
    # takes that process with it (--kill-child), and the kernel ends every
    # process of the namespace and drops its mounts; that may take a moment
    # after unshare is gone, so the folders are removed until they are.
    if [ -n "$child" ]; then
        kill -KILL "$child" 2>/dev/null
        wait "$child" 2>/dev/null
    fi
    local folder i
    for folder in "$scratch" "$unfinished"; do
        [ -n "$folder" ] || continue
        for ((i = 0; i < 50; i++)); do
            rm -rf "$folder" 2>/dev/null
            [ -e "$folder" ] || break
            sleep 0.2
        done
        [ -e "$folder" ] && echo "ciroot: could not remove $folder" >&2
    done
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A run that was killed outright may have left its throwaway root; with the
# lock held alone no other run is using one.
rm -rf "$cache"/run.*

# ---- entering a root ----

# inside ROOT LOWER ARCHIVES CLONE COMMAND... runs as the first process of
# fresh mount and process namespaces (and a network one for the test), so
# every mount made here is private to the run and goes with it, on whatever
# path it ends. ROOT is the system; with LOWER it is an overlay over LOWER
# whose changes go to ROOT's sibling folders upper/ and work/ (a copy where
# overlays are not possible). ARCHIVES, when given, is apt's package cache;
# CLONE, when given, is seen at its own path with its build-ciroot/ as
# build/, and the command runs there.
inside() {
    set -eu
    local root=$1 lower=$2 archives=$3 clone=$4 workdir=/ base
    shift 4
    base=$(dirname "$root")
    if [ -n "$lower" ]; then
        mount -t overlay overlay -o "lowerdir=$lower,upperdir=$base/upper,workdir=$base/work" "$root" 2>/dev/null ||
            { [ -e "$root/etc/debian_version" ] || cp -a "$lower/." "$root/"; }
    fi
    mount -t proc proc "$root/proc"
    mount -t sysfs -o ro sysfs "$root/sys"
    mount --rbind /dev "$root/dev"
    if [ -n "$archives" ]; then
        mount --bind "$archives" "$root/var/cache/apt/archives"
    fi
    if [ -n "$clone" ]; then
        mkdir -p "$root$clone"
        mount --bind "$clone" "$root$clone"
        mount --bind "$clone/build-ciroot" "$root$clone/build"
        workdir=$clone
    fi
    # In a network namespace of its own only the loopback device is there,
    # and it starts down.
    ip link set lo up 2>/dev/null || true
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 ${TERM:+TERM="$TERM"} DEBIAN_FRONTEND=noninteractive \
        /bin/bash -c 'cd "$0" && exec "$@"' "$workdir" "$@"
}
export -f inside

# enter NETWORK ROOT LOWER ARCHIVES CLONE COMMAND...: inside in new
# namespaces; NETWORK=own gives the command no network but its loopback.
# unshare runs in the background so that a signal to this script is handled
# at once; its child dies with it (--kill-child).
enter() {
    local network=()
    [ "$1" = own ] && network=(--net)
    shift
    unshare --mount --pid --fork --kill-child "${network[@]}" -- bash -c 'inside "$@"' inside "$@" <&0 &
    child=$!
    local status=0
    wait "$child" || status=$?
    child=""
    return "$status"
}

# ---- the minbase root ----

stage "clean Debian 12 root"
if [ -f "$cache/minbase.id" ] && [ -n "$(find "$cache/minbase.id" -mtime +"$maxage")" ]; then
    echo "ciroot: the minbase root is older than $maxage days: made again"
    rm -f "$cache/minbase.id"
fi
if [ ! -f "$cache/minbase.id" ]; then
    unfinished=$cache/minbase.new
    rm -rf "$cache/minbase" "$unfinished"
    echo "ciroot: debootstrap --variant=minbase bookworm (log in $cache/debootstrap.log)"
    debootstrap --variant=minbase --cache-dir="$cache/archives" bookworm "$unfinished" "$mirror" \
        >"$cache/debootstrap.log" 2>&1 </dev/null ||
        { tail -n 30 "$cache/debootstrap.log"; fail "debootstrap failed; its log is $cache/debootstrap.log"; }
    # The sources of an installed Debian 12: the release, its updates and
    # the security archive, as on the machines the program is built on.
    cat >"$unfinished/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
    rm -rf "$unfinished/var/lib/apt/lists"/*_Packages "$unfinished/var/cache/apt/archives"/*.deb
    mv "$unfinished" "$cache/minbase"
    unfinished=""
    echo "minbase $(date -u +%Y-%m-%dT%H:%M:%SZ) $RANDOM$RANDOM" >"$cache/minbase.id"
fi

# ---- the root of the set-up list ----

packages=$(listpackages)
key=$({ printf '%s\n' "$packages"; cat "$cache/minbase.id"; } | sha256sum | cut -c1-16)
keyed=$cache/roots/$key
stage "root with the set-up list ($key, $(wc -l <<<"$packages") packages)"
if [ ! -f "$keyed/etc/debian_version" ]; then
    unfinished=$keyed.new
    rm -rf "$unfinished"
    cp -a --reflink=auto "$cache/minbase" "$unfinished" || fail "cannot copy the minbase root"
    # The set-up script installs its list as it would on a user's machine.
    # Meanwhile no package starts a service, and dpkg does not wait for
    # every file to reach the disk; both settings go again afterwards.
    mkdir -p "$unfinished/tmp/ciroot/tools"
    cp "$clone/tools/setup.sh" "$unfinished/tmp/ciroot/tools/"
    printf '#!/bin/sh\nexit 101\n' >"$unfinished/usr/sbin/policy-rc.d"
    chmod 755 "$unfinished/usr/sbin/policy-rc.d"
    echo force-unsafe-io >"$unfinished/etc/dpkg/dpkg.cfg.d/ciroot"
    echo "ciroot: bash tools/setup.sh install (log in $keyed.log)"
    enter host "$unfinished" "" "$cache/archives" "" \
        bash -c 'bash /tmp/ciroot/tools/setup.sh install && apt-get autoclean -q' >"$keyed.log" 2>&1 </dev/null ||
        { tail -n 40 "$keyed.log"; fail "tools/setup.sh install failed in the clean root; its log is $keyed.log"; }
    rm -rf "$unfinished/usr/sbin/policy-rc.d" "$unfinished/etc/dpkg/dpkg.cfg.d/ciroot" \
        "$unfinished/tmp/"* "$unfinished/tmp/".[!.]* "$unfinished/var/tmp/"*
    mv "$unfinished" "$keyed"
    unfinished=""
fi
# The newest root is the one used last; beside it one other is kept.
touch "$keyed"
for old in $(ls -dt "$cache/roots"/*/ 2>/dev/null | sed 's:/$::' | grep -Fvx "$keyed" | tail -n +2); do
    echo "ciroot: removing the stale root $old"
    rm -rf "$old" "$old.log"
done
flock -s 9

# ---- the run ----

scratch=$(mktemp -d "$cache/run.XXXXXX")
mkdir -p "$scratch/root" "$scratch/upper" "$scratch/work" "$clone/build" "$clone/build-ciroot"
if [ ${#extra[@]} -gt 0 ]; then
    stage "extra packages in the throwaway root: ${extra[*]}"
    enter host "$scratch/root" "$keyed" "$cache/archives" "" \
        bash -c 'apt-get update -q && apt-get install -y -q --no-install-recommends "$@"' extra "${extra[@]}" \
        >"$scratch/extra.log" 2>&1 </dev/null ||
        { tail -n 40 "$scratch/extra.log"; fail "cannot install ${extra[*]}"; }
fi
stage "${command[*]} (build folder build-ciroot/)"
status=0
enter own "$scratch/root" "$keyed" "" "$clone" "${command[@]}" || status=$?
stage ""
echo "ciroot: ${command[*]} ended with status $status after $((SECONDS - started)) s in all"
exit "$status"
