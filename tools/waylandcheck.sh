#!/bin/sh
# Starts the desktop program on Wayland and waits for its first frame: a
# private weston (pixman renderer, kiosk shell, a runtime folder and socket
# of its own), then the program with SDL_VIDEODRIVER=wayland, no X display
# and CORVANE_FIRSTFRAME=1, which makes it report its first frame on stderr
# and close. A second run stays open (with SHOT given, a screenshot of
# weston's output is saved there); then weston ends under it, as at the end
# of a desktop session, and the program must end by itself within a few
# seconds with exit status 0, its settings written after weston ended.
# weston runs nested in a private Xvfb (its X11 backend) because that
# backend gives it a seat with a pointer and a keyboard: the SDL of Debian 12
# (2.26) dies of a null pointer in its own Wayland set-up on a compositor
# without a seat, which weston's headless backend is.
# CORVANE_WESTON_BACKEND=headless-backend.so tries that backend instead.
# Exit 77 means skipped: weston or Xvfb is not installed (weston is not in
# the set-up script's list: apt-get install weston).
#   tools/waylandcheck.sh path/to/corvane [SHOT.png]
set -u
bin=$1
shot=${2:-}
backend=${CORVANE_WESTON_BACKEND:-x11-backend.so}
command -v weston >/dev/null 2>&1 || { echo "weston missing: skipped (apt-get install weston)"; exit 77; }
. "$(dirname "$0")/xvfb.sh"

xvfbsession
wpid=""
cpid=""
# The program of the second run goes first: should it outlive its
# compositor, it is killed here, and the check has failed already.
trap '[ -n "$cpid" ] && kill "$cpid" 2>/dev/null; [ -n "$wpid" ] && kill "$wpid" 2>/dev/null; xvfbcleanup' EXIT
chmod 700 "$work"
ownprogram
started=$(date +%s%N)
if [ "$backend" = x11-backend.so ]; then
    startxvfb
    export DISPLAY=":$number"
fi
export XDG_RUNTIME_DIR="$work"
socket=corvane-$$
weston --backend="$backend" --use-pixman --shell=kiosk-shell.so --no-config --width=1100 --height=800 \
    --socket="$socket" >"$work/weston.log" 2>&1 &
wpid=$!
i=0
while [ ! -S "$work/$socket" ]; do
    i=$((i + 1))
    if [ $i -gt 100 ] || ! kill -0 "$wpid" 2>/dev/null; then
        echo "weston did not start"; cat "$work/weston.log"; exit 1
    fi
    sleep 0.1
done
ready=$(date +%s%N)

# A private home, so nothing of the user's is read or written. SDL may fall
# back to no other video driver, and the program sees no X display. Under
# the leak checker (the sanitizer build) leaks are not looked for here: the
# Wayland, libdecor and Mesa modules that SDL opens keep blocks of their own
# at exit and are unloaded before the checker could name them; the
# program's own code is checked for leaks by every other test.
mkdir -p "$work/home"
run() {
    env -u DISPLAY HOME="$work/home" WAYLAND_DISPLAY="$socket" SDL_VIDEODRIVER=wayland \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$@"
}

run CORVANE_FIRSTFRAME=1 timeout 20 "$bin" >/dev/null 2>"$work/err.log"
status=$?
done=$(date +%s%N)
line=$(grep '^corvane: first frame ' "$work/err.log")
if [ "$status" -ne 0 ] || [ -z "$line" ]; then
    echo "no first frame on Wayland (exit status $status)"; cat "$work/err.log"; exit 1
fi
echo "$line on Wayland (weston $backend up in $(((ready - started) / 1000000)) ms," \
     "the program's run $(((done - ready) / 1000000)) ms)"

# The second run shows its window (CORVANE_SNAPSHOT reports the first frame
# and keeps the program open) and stays.
run CORVANE_SNAPSHOT="$work/frame.png" "$bin" >/dev/null 2>"$work/err2.log" &
cpid=$!
i=0
until grep -qs '^corvane: first frame ' "$work/err2.log"; do
    i=$((i + 1))
    if [ $i -gt 200 ] || ! kill -0 "$cpid" 2>/dev/null; then
        echo "the second run showed no frame"; cat "$work/err2.log"; exit 1
    fi
    sleep 0.1
done

if [ -n "$shot" ] && [ "$backend" = x11-backend.so ]; then
    # The splash stands over the window for its first two seconds.
    sleep 3.5
    kill -0 "$cpid" 2>/dev/null || { echo "the program ended early"; cat "$work/err2.log"; exit 1; }
    xwd -root -silent >"$work/screen.xwd" && /usr/bin/convert "$work/screen.xwd" -crop 1100x800+0+0 +repage "$shot" ||
        { echo "the screenshot failed"; exit 1; }
    echo "screenshot of weston's output: $shot"
fi

# weston ends under the program. SDL's Wayland driver only sees its
# connection fail; the program must notice and end as at the end of a
# session: no question, the settings saved, exit status 0. A program still
# there after 10 s (a sanitizer build is slow) has failed, and the EXIT trap
# kills it.
sleep 0.2
: >"$work/mark"
kill "$wpid"
wait "$wpid" 2>/dev/null
wpid=""
gone=$(date +%s%N)
i=0
while kill -0 "$cpid" 2>/dev/null; do
    i=$((i + 1))
    if [ $i -gt 100 ]; then
        echo "the program outlived its compositor by 10 s"; cat "$work/err2.log"; exit 1
    fi
    sleep 0.1
done
wait "$cpid"
status=$?
ended=$(date +%s%N)
cpid=""
if [ "$status" -ne 0 ]; then
    echo "the program ended with exit status $status after its compositor"; cat "$work/err2.log"; exit 1
fi
saved=$(find "$work/prog" -name prg-corvane.ini -newer "$work/mark")
if [ -z "$saved" ]; then
    echo "the program ended without saving its settings after its compositor"; cat "$work/err2.log"; exit 1
fi
echo "the program ended $(((ended - gone) / 1000000)) ms after its compositor, settings saved"
exit 0
