# Sourced by the scripts that drive the desktop program on an X display as a
# person would. The program writes where its controls are on the screen to
# $layout (it does so when CORVANE_LAYOUT names the file; see
# corvane/tlayoutdump.h for the lines), and these helpers read that file to
# find what to click, wait for the window to show a state, and keep a
# screenshot of each step in $shots.
#
# e2esession sets up what the other helpers need: DISPLAY, $work, $layout,
# $shots (a folder), $programlog (the program's output), and startprogram
# $cpid (the program's process) and $win (its X window).

# shellcheck source=xvfb.sh
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

shotcount=0

# e2esession PROGRAM SHOTS: the set-up every script shares. Makes the
# scratch folder $work, which goes on exit together with the program and
# the X server; empties SHOTS for the screenshots; points HOME and the XDG
# folders into $work; copies PROGRAM to $work/prog/corvane; makes
# $work/files, the folder the program opens; and starts a private Xvfb as
# DISPLAY. The program runs as a copy since it keeps its settings beside
# its own file: the build tree's settings are never touched.
e2esession() {
    local program=$1
    shots=$2
    command -v xdotool >/dev/null 2>&1 || { echo "xdotool missing: install it with tools/setup.sh"; exit 1; }
    xvfbsession
    rm -rf "$shots"
    mkdir -p "$shots"
    layout=$work/layout.txt
    programlog=$shots/program.log
    export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
    export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/runtime
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$work/prog" "$work/files"
    chmod 700 "$XDG_RUNTIME_DIR"
    cp "$program" "$work/prog/corvane"
    startxvfb
    export DISPLAY=":$number"
}

# startprogram ROW: starts the program's copy on $work/files and waits until
# its window lists ROW; then gives that window the keyboard. Without a
# window manager nobody else does; a person's click would.
startprogram() {
    rm -f "$layout"
    CORVANE_LAYOUT=$layout "$work/prog/corvane" "$work/files" >>"$programlog" 2>&1 &
    cpid=$!
    waitfor 40 "the window with the folder listed" rowat "$1"
    win=$(xdotool search --pid "$cpid" 2>/dev/null | head -n 1)
    [ -n "$win" ] || fail "no X window of the program"
    xdotool windowfocus "$win" 2>/dev/null
}

# programended: waits up to ten seconds for the program to end and fails
# unless it ended with status 0.
programended() {
    local i=0 status
    while kill -0 "$cpid" 2>/dev/null; do
        i=$((i + 1))
        [ $i -gt 100 ] && fail "the program did not end"
        sleep 0.1
    done
    wait "$cpid"
    status=$?
    cpid=""
    [ "$status" -eq 0 ] || fail "exit status $status"
}

# shot NAME: the whole X screen as $shots/NN-NAME.png.
shot() {
    shotcount=$((shotcount + 1))
    local file
    file=$(printf '%s/%02d-%s.png' "$shots" "$shotcount" "$1")
    if [ -x /usr/bin/import ]; then
        /usr/bin/import -window root "$file" 2>/dev/null && return 0
    fi
    xwd -root -silent 2>/dev/null | /usr/bin/convert xwd:- "$file" 2>/dev/null
}

# fail MESSAGE: says what went wrong with the window as it stands, then ends
# the script.
fail() {
    echo "FAIL: $*"
    shot "failed"
    echo "--- layout"
    cat "$layout" 2>/dev/null
    echo "--- program output"
    cat "$programlog" 2>/dev/null
    exit 1
}

# waitfor SECONDS WHAT COMMAND...: runs COMMAND every fifth of a second until
# it succeeds; fails with WHAT when the time is up or the program ended.
waitfor() {
    local seconds=$1 what=$2
    shift 2
    local tries=$((seconds * 5))
    while ! "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "waited ${seconds}s for: $what"
        if [ -n "${cpid:-}" ] && ! kill -0 "$cpid" 2>/dev/null; then fail "the program ended while waiting for: $what"; fi
        sleep 0.2
    done
}

# Layout queries. Each prints the centre "X Y" of the thing asked for, or
# nothing (and fails) when the window does not show it.
centreof() { awk -F'\t' -v x="$1" -v y="$2" -v w="$3" -v h="$4" 'BEGIN { printf "%d %d\n", x + w / 2, y + h / 2 }'; }

# linkat COMMAND: a toolbar link by its command.
linkat() {
    awk -F'\t' -v c="$1" '$1 == "link" && $3 == c { printf "%d %d\n", $5 + $7 / 2, $6 + $8 / 2; found = 1; exit }
        END { exit !found }' "$layout"
}
# linkcaption CAPTION: a toolbar link whose caption begins with the text
# (dialog buttons; a countdown may follow, as in "Cancel - 59s").
linkcaption() {
    awk -F'\t' -v c="$1" '$1 == "link" && index($9, c) == 1 { printf "%d %d\n", $5 + $7 / 2, $6 + $8 / 2; found = 1; exit }
        END { exit !found }' "$layout"
}
# linkenabled COMMAND: succeeds when the link is shown and enabled.
linkenabled() { awk -F'\t' -v c="$1" '$1 == "link" && $3 == c && $4 == "1" { found = 1 } END { exit !found }' "$layout"; }
linkdisabled() { awk -F'\t' -v c="$1" '$1 == "link" && $3 == c && $4 == "0" { found = 1 } END { exit !found }' "$layout"; }
# buttonat COMMAND: a title bar button by its command.
buttonat() {
    awk -F'\t' -v c="$1" '$1 == "button" && $3 == c { printf "%d %d\n", $4 + $6 / 2, $5 + $7 / 2; found = 1; exit }
        END { exit !found }' "$layout"
}
# rowat CAPTION: a list row that is on the page.
rowat() {
    awk -F'\t' -v c="$1" '$1 == "row" && $8 == c { printf "%d %d\n", $4 + $6 / 2, $5 + $7 / 2; found = 1; exit }
        END { exit !found }' "$layout"
}
# rowindex CAPTION: the row's index in its list.
rowindex() { awk -F'\t' -v c="$1" '$1 == "row" && $8 == c { print $3; found = 1; exit } END { exit !found }' "$layout"; }
# controlat CLASS: the first control of that class on the screen.
controlat() {
    awk -F'\t' -v c="$1" '$1 == "control" && $3 == c { printf "%d %d\n", $4 + $6 / 2, $5 + $7 / 2; found = 1; exit }
        END { exit !found }' "$layout"
}
# The navigator's list: "CURSOR SELECTED COUNT" of the first list that
# follows a navigator in the file.
navlist() {
    awk -F'\t' '$1 == "control" && $3 == "tbasicnav" { nav = 1 } nav && $1 == "list" { print $3, $4, $5; found = 1; exit }
        END { exit !found }' "$layout"
}
# selectedis N: the navigator's list has N rows selected.
selectedis() { [ "$(navlist | cut -d' ' -f2)" = "$1" ]; }
# cursoris N: the navigator's list cursor is on row N.
cursoris() { [ "$(navlist | cut -d' ' -f1)" = "$1" ]; }
# shows TEXT: some line of the layout holds the text.
shows() { grep -qF -- "$1" "$layout"; }
hides() { ! grep -qF -- "$1" "$layout"; }
# control CLASS: a control of that class is on the screen.
control() { shows $'\t'"$1"$'\t'; }
nocontrol() { hides $'\t'"$1"$'\t'; }

# click "X Y" [MODIFIER]: moves the pointer there and clicks the left button,
# holding a modifier key (shift, ctrl) when one is given. A pause follows so
# that two clicks never make a double click.
click() {
    local at=$1 modifier=${2:-}
    [ -n "$at" ] || fail "nothing to click"
    # shellcheck disable=SC2086
    if [ -n "$modifier" ]; then
        xdotool mousemove $at keydown "$modifier" click 1 keyup "$modifier"
    else
        xdotool mousemove $at click 1
    fi
    sleep 0.45
}
