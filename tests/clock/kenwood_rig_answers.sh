#!/usr/bin/env bash
# A Kenwood TS-2000 as its CAT port answers, for a test to put on a pseudo-terminal (through socat):
# reads the commands, each ending in ";", from standard input and answers on standard output. The
# frequency is read from STATE.freq at each question; TX and RX write 1 and 0 to STATE.ptt, which
# IF reports. A command it does not know gets "?;", as the rig's own answer to one.
# Usage: kenwood_rig_answers.sh STATE
set -uo pipefail
state=$1
while IFS= read -r -d ';' command; do
    frequency=$(printf '%011d' "$(cat "$state.freq")")
    case $command in
        FA) printf 'FA%s;' "$frequency" ;;
        FB) printf 'FB00007074000;' ;;
        IF) printf 'IF%s     +00000000%s20000000;' "$frequency" "$(cat "$state.ptt")" ;;
        MD) printf 'MD2;' ;;
        ID) printf 'ID019;' ;;
        TX*) echo 1 >"$state.ptt" ;;
        RX) echo 0 >"$state.ptt" ;;
        *) printf '?;' ;;
    esac
done
