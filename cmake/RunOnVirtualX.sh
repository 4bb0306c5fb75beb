#!/bin/sh
# Runs a test program on a virtual X server of its own, for what only an X server has (the X
# selection a middle-click pastes). Xvfb chooses a free display itself and names it (-displayfd),
# so that tests run side by side never race for one; the server ends with the program, whose
# exit status is the script's.
set -u
named=$(mktemp) || exit 1
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$named" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$named"' EXIT
waited=0
while [ "$(wc -l <"$named")" -lt 1 ]; do
    if ! kill -0 "$server" 2>/dev/null || [ "$waited" -ge 200 ]; then
        echo "Xvfb did not start" >&2
        exit 1
    fi
    waited=$((waited + 1))
    sleep 0.05
done
DISPLAY=":$(head -n 1 "$named")" QT_QPA_PLATFORM=xcb "$@"
