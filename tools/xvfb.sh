# Sourced by the scripts that start the program on a private X display.
# startxvfb starts Xvfb on a display number that the server picks itself
# among the free ones (in $number, its process in $xpid) and waits until it
# accepts connections; the caller has made $work and kills $xpid when it is
# done. Exit 77 means skipped: no Xvfb on this machine.
startxvfb() {
    command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb missing: skipped"; exit 77; }
    # -displayfd makes the server choose a free display and write its number
    # once it listens, so two runs at once never take the same display.
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xpid=$!
    i=0
    while ! grep -q '[0-9]' "$work/display" 2>/dev/null; do
        i=$((i + 1))
        if [ $i -gt 100 ] || ! kill -0 "$xpid" 2>/dev/null; then
            echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1
        fi
        sleep 0.1
    done
    number=$(tr -dc '0-9' <"$work/display")
}

# xvfbsession makes $work, and on exit kills the program started in $cpid
# and the server in $xpid and removes $work: the set-up every script that
# runs the program on its own display shares.
xvfbsession() {
    work=$(mktemp -d)
    xpid=""
    cpid=""
    trap xvfbcleanup EXIT
}
# ownprogram: copies the program "$bin" into the session's folder and
# points "$bin" at the copy, so that it keeps its settings beside itself
# there: two checks that run at once never share a settings folder, where
# the second start would hand over to the first and end.
ownprogram() {
    mkdir -p "$work/prog"
    cp "$bin" "$work/prog/" || return 1
    bin="$work/prog/$(basename "$bin")"
}
xvfbcleanup() {
    [ -n "$cpid" ] && kill -KILL "$cpid" 2>/dev/null
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    rm -rf "$work"
}

# waitwindow LOG: waits up to 30 s for a visible window of the program in
# $cpid on $DISPLAY and puts it in $win; without one it shows LOG, the
# program's output, and answers 1.
waitwindow() {
    win=""
    i=0
    while [ -z "$win" ]; do
        i=$((i + 1))
        if [ $i -gt 150 ] || ! kill -0 "$cpid" 2>/dev/null; then
            echo "no window of the program within 30 s"; cat "$1"; return 1
        fi
        sleep 0.2
        win=$(xdotool search --onlyvisible --pid "$cpid" 2>/dev/null | head -n 1)
    done
}

# closewindow: closes the program's window $win as a person does, with a
# click into it, Alt+F4 and Enter on the close prompt (its first button is
# "Close Program"), and waits up to 10 s for $cpid to end; answers 1 when it
# does not.
closewindow() {
    xdotool windowfocus "$win" mousemove --window "$win" 300 300 click 1 2>/dev/null
    sleep 0.3
    xdotool keydown alt key F4 keyup alt 2>/dev/null
    sleep 0.7
    kill -0 "$cpid" 2>/dev/null && xdotool key Return 2>/dev/null
    i=0
    while kill -0 "$cpid" 2>/dev/null; do
        i=$((i + 1))
        [ $i -gt 50 ] && { echo "the program did not close on Alt+F4 and Enter"; return 1; }
        sleep 0.2
    done
    return 0
}

# windowshot XWD GEOMETRY PNG: cuts the window at GEOMETRY (WxH+X+Y) out of
# a screenshot of the whole screen into PNG and prints how many colours it
# shows; answers 1 when it cannot, or when it shows 8 or fewer: a blank
# window.
windowshot() {
    /usr/bin/convert "$1" -crop "$2" +repage -strip "$3" || { echo "the screenshot could not be converted"; return 1; }
    colours=$(/usr/bin/convert "$3" -unique-colors txt:- 2>/dev/null | tail -n +2 | wc -l)
    echo "$colours colours"
    [ "$colours" -gt 8 ]
}
