#!/usr/bin/env bash
# The splash, the About window and the built-in help of the desktop program
# on a private Xvfb display, driven as a person would: the splash shows at
# start and Escape closes it; the toolbar's "Help" link shows the help panel,
# its topic list jumps to a topic, "B/W" switches it to black on white and
# the link hides it again; the About window opens from the program menu of
# the title bar and "OK" closes it. A screenshot of each step stays in OUT.
#   tools/e2ehelp.sh path/to/corvane OUT
set -u
bin=$1
shots=$2
tools=$(cd "$(dirname "$0")" && pwd)
. "$tools/xvfb.sh"
. "$tools/e2elib.sh"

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
cp "$bin" "$work/prog/corvane"
printf 'A file to look at.\n' >"$work/files/notes.txt"

startxvfb
export DISPLAY=":$number"

CORVANE_LAYOUT=$layout "$work/prog/corvane" "$work/files" >"$programlog" 2>&1 &
cpid=$!

control() { shows $'\t'"$1"$'\t'; }
nocontrol() { hides $'\t'"$1"$'\t'; }
norow() { ! rowat "$1"; }

# ---- The splash greets the user and Escape closes it --------------------------
waitfor 40 "the window with the folder listed" rowat "notes.txt"
win=$(xdotool search --pid "$cpid" 2>/dev/null | head -n 1)
[ -n "$win" ] || fail "no X window of the program"
xdotool windowfocus "$win" 2>/dev/null
waitfor 5 "the splash" control tbasicsplash
shot "splash"
xdotool key Escape
waitfor 5 "the splash closed by Escape" nocontrol tbasicsplash
shot "splash-closed"

# ---- The help link shows the built-in help --------------------------------------
nocontrol tmainhelp || fail "the help shows before it was asked for"
click "$(linkat sys:help)"
waitfor 5 "the help panel" control tmainhelp
waitfor 5 "the guide in the help viewer" shows "Welcome to Corvane"
waitfor 5 "the topics link" linkat topics
shot "help-shown"

# The topic list jumps to a topic.
click "$(linkat topics)"
waitfor 5 "the topic list" rowat "Encryption Strength"
shot "help-topics"
click "$(rowat "Encryption Strength")"
waitfor 5 "the topic list closed" norow "Encryption Strength"
sleep 0.5
shot "help-topic-chosen"

# High contrast, then back to the scheme's colours.
click "$(linkat bw)"
sleep 0.6
shot "help-bw"
click "$(linkat bw)"
sleep 0.4

# The same link hides it again.
click "$(linkat sys:help)"
waitfor 5 "the help panel hidden" nocontrol tmainhelp
shot "help-hidden"

# ---- The About window from the title bar's program menu ---------------------------
click "$(buttonat i)"
waitfor 5 "the program menu" rowat "About"
shot "program-menu"
click "$(rowat "About")"
waitfor 5 "the About window" control tbasicsplash
waitfor 5 "the About window's OK link" linkcaption "OK"
sleep 0.4
shot "about"
click "$(linkcaption "OK")"
waitfor 5 "the About window closed" nocontrol tbasicsplash
shot "about-closed"

kill -0 "$cpid" 2>/dev/null || fail "the program ended"
echo "PASS: splash, help panel and About window; screenshots in $shots"
