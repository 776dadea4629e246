#!/usr/bin/env bash
# Starts two emulated units on loopback and opens the window with both, added
# by their addresses (each unit answers the direct DNS query on port 5353 of
# its address); without the window, the command-line tool shows them.
#   scripts/lib/demo.sh BIN_DIR
set -euo pipefail
BIN="$1"
UNIT16=127.0.0.2
UNIT4=127.0.0.3

"$BIN/tessary-unit-sim" --quiet \
    --unit "model=16,address=$UNIT16,name=Demo Rack 16,input-labels=Camera 1|Camera 2|Graphics|Replay" \
    --unit "model=4,address=$UNIT4,name=Demo Rack 4,smart-panel=yes" &
SIM=$!
trap 'kill "$SIM" 2>/dev/null; wait "$SIM" 2>/dev/null || true' EXIT INT TERM

# Wait (bounded) until both control ports answer.
for _ in $(seq 1 50); do
    if (exec 3<>"/dev/tcp/$UNIT16/9990") 2>/dev/null && (exec 3<>"/dev/tcp/$UNIT4/9990") 2>/dev/null; then
        break
    fi
    kill -0 "$SIM" 2>/dev/null || { echo "The unit emulator did not start (is port 9990 of $UNIT16 or $UNIT4 in use?)." >&2; exit 1; }
    sleep 0.1
done

echo "Emulated units: \"Demo Rack 16\" at $UNIT16 and \"Demo Rack 4\" at $UNIT4 (port 9990)."
if [ -x "$BIN/tessary-setup" ]; then
    echo "Opening the window with both units; closing it stops the emulated units."
    "$BIN/tessary-setup" --add "$UNIT16" --add "$UNIT4"
    exit $?
fi

if [ -x "$BIN/tessaryctl" ]; then
    echo
    echo "\$ tessaryctl show $UNIT16"
    "$BIN/tessaryctl" show "$UNIT16" || true
    echo
    echo "\$ tessaryctl show $UNIT4"
    "$BIN/tessaryctl" show "$UNIT4" || true
fi
echo
echo "The main window is not built yet, so there is nothing to show on screen."
echo "What works now: the unit emulator ($BIN/tessary-unit-sim), the firmware"
echo "package tool ($BIN/tessary-pack)$([ -x "$BIN/tessaryctl" ] && echo " and the command-line tool ($BIN/tessaryctl)")."
if [ -t 0 ]; then
    echo "The emulated units keep running until you press Ctrl-C; try them from another terminal."
    wait "$SIM"
fi
