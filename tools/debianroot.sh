# shellcheck shell=bash
# Sourced by the checks that run the program on a clean Debian system made
# with debootstrap (tools/cleaninstall.sh, tools/portablecheck.sh). Needs
# root (chroot and mounts), debootstrap and flock.
#   fail MESSAGE                  ends the check with "FAIL: MESSAGE"
#   stage NAME                    starts a timed stage (the time of the last
#                                 one is printed when the next begins; "" ends)
#   debianname SUITE              "Debian 12 (bookworm)" and the like
#   cachedroot SUITE CACHE MIRROR [PACKAGE,...]
#                                 makes CACHE/root once: a minbase system of
#                                 SUITE with the packages given and the
#                                 release, updates and security sources;
#                                 another check of the same CACHE waits
#                                 until this one has ended
#   scratchroot CACHE             an overlay of CACHE/root at $root, below the
#                                 scratch folder $scratch, with /proc, /sys, a
#                                 /dev of its own and apt's download cache;
#                                 all of it is undone when the shell exits
#   inroot COMMAND...             runs a command inside the scratch system
#   aptget ARGUMENTS...           apt-get inside it, without questions
# A check may set `onexit` to a command run first when the shell exits.

fail() { echo "FAIL: $*" >&2; exit 1; }

stagename=""
stagestart=$(date +%s.%N)
stage() {
    local now
    now=$(date +%s.%N)
    [ -n "$stagename" ] && awk -v s="$stagestart" -v e="$now" -v n="$stagename" 'BEGIN { printf "  %-44s %6.1f s\n", n, e - s }'
    stagename=$1
    stagestart=$now
}

debianname() {
    case "$1" in
        bookworm) echo "Debian 12 (bookworm)" ;;
        trixie) echo "Debian 13 (trixie)" ;;
        *) echo "Debian $1" ;;
    esac
}

# The clean system, made once. debootstrap writes a new folder that takes the
# cache's place only when it is complete, so a broken run never leaves half a
# system to be reused. The lock, held until the check ends, keeps two runs
# from making it at once and from sharing apt's download cache, which apt
# locks for itself.
cachedroot() {
    local suite=$1 cache=$2 mirror=$3 include=${4:-}
    mkdir -p "$cache/archives/partial" || fail "cannot make $cache"
    exec 9>"$cache/lock"
    flock 9
    if [ ! -f "$cache/root/etc/debian_version" ]; then
        rm -rf "$cache/root.new"
        echo "making a $(debianname "$suite") root in $cache with debootstrap (once)"
        debootstrap --variant=minbase ${include:+--include="$include"} "$suite" "$cache/root.new" "$mirror" \
            >"$cache/debootstrap.log" 2>&1 ||
            { tail -n 30 "$cache/debootstrap.log"; fail "debootstrap failed; its log is $cache/debootstrap.log"; }
        # The sources of an installed system: the release, its updates and
        # the security archive.
        cat >"$cache/root.new/etc/apt/sources.list" <<EOF
deb $mirror $suite main
deb $mirror $suite-updates main
deb http://deb.debian.org/debian-security $suite-security main
EOF
        rm -rf "$cache/root.new/var/cache/apt/archives"/*.deb "$cache/root.new/var/lib/apt/lists"/*_Packages
        mv "$cache/root.new" "$cache/root" || fail "cannot move the new root into $cache"
    fi
}

# The trap undoes the mounts in reverse order on every way out, ends whatever
# still runs inside the scratch root (only processes the check started live
# there), and deletes the scratch folder only when nothing is mounted below
# it any more.
mounts=()
onexit=""
scratch=""
root=""
scratchcleanup() {
    local status=$? pid link i
    trap - EXIT INT TERM
    [ -n "$onexit" ] && eval "$onexit"
    if [ -n "$root" ]; then
        for link in /proc/[0-9]*/root; do
            pid=${link#/proc/}
            pid=${pid%/root}
            [ "$(readlink "$link" 2>/dev/null)" = "$root" ] && kill -KILL "$pid" 2>/dev/null
        done
        sleep 0.2
    fi
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" 2>/dev/null ||
            echo "WARNING: could not unmount ${mounts[i]}" >&2
    done
    if [ -n "$scratch" ]; then
        if grep -q " $scratch/" /proc/mounts; then
            echo "WARNING: mounts remain below $scratch; it is left in place" >&2
        else
            rm -rf "$scratch"
        fi
    fi
    exit "$status"
}
trap scratchcleanup EXIT
trap 'exit 130' INT TERM

mountin() {   # mountin TARGET MOUNT-ARGUMENTS...
    local target=$1
    shift
    mkdir -p "$target" || fail "cannot make $target"
    mount "$@" "$target" || fail "cannot mount $* on $target"
    mounts+=("$target")
}

# Each run works on an overlay of the cached root, or a copy where overlays
# cannot be mounted.
scratchroot() {
    local cache=$1 node name major minor
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/debianroot.XXXXXX")
    root=$scratch/root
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
    # Downloaded packages are kept between runs; apt's cache is not part of
    # the system being checked.
    mountin "$root/var/cache/apt/archives" --bind "$cache/archives"
    cp /etc/resolv.conf "$root/etc/resolv.conf" || fail "cannot give the root a resolver"
    # Package scripts must not start services inside the scratch root.
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"
}

inroot() {
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}
# The scratch system is thrown away, so dpkg need not wait for each file to
# reach the disk.
aptget() { inroot apt-get -q -y -o Dpkg::Use-Pty=0 -o Dpkg::Options::=--force-unsafe-io "$@"; }
