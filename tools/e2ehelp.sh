#!/usr/bin/env bash
# The splash, the About window and the built-in help of the desktop program
# on a private Xvfb display, driven as a person would: the splash shows at
# start and Escape closes it; the toolbar's "Help" link shows the help panel,
# its topic list jumps to a topic, "B/W" switches it to black on white and
# the link hides it again; the About window opens from the program menu of
# the title bar and "OK" closes it. A screenshot of each step stays in OUT.
#   tools/e2ehelp.sh path/to/corvane OUT
set -u
# shellcheck source=e2elib.sh
. "$(cd "$(dirname "$0")" && pwd)/e2elib.sh"

e2esession "$1" "$2"
printf 'A file to look at.\n' >"$work/files/notes.txt"

norow() { ! rowat "$1"; }

# ---- The splash greets the user and Escape closes it --------------------------
startprogram "notes.txt"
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
