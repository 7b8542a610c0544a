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
xvfbcleanup() {
    [ -n "$cpid" ] && kill -KILL "$cpid" 2>/dev/null
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    rm -rf "$work"
}
