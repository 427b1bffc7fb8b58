#!/usr/bin/env bash
# Draws stnclock-vga in a real xterm (on a private Xvfb, DejaVu Sans Mono) at the terminal sizes
# operators run it in, with the example station file at a fixed time, and writes each xterm
# window as OUT_DIR/terminal-COLUMNSxROWS.png: 80x24, 132x43 and 200x60 as a desktop's
# terminal, 80x25 and 160x50 as the Linux console (TERM=linux: half blocks, 16 colours).
# Usage: scripts/terminal_screenshots.sh [BIN_DIR [OUT_DIR]]
#   (defaults: build/release/bin, with the clock built there, and docs/screenshots)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/built_programs.bash"
bin="$(built_programs "${1-}" stnclock-vga faketime_unshared.so)"
out="${2:-$root/docs/screenshots}"
mkdir -p "$out"
work="$(mktemp -d)"
source "$root/scripts/xvfb.sh"
trap '[[ -z ${xvfb_pid:-} ]] || kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
start_xvfb 991 1040 "$work/xvfb.log" || { echo "no Xvfb display could be started" >&2; exit 1; }
cp "$root/docs/example/CALLSIGN.CFG" "$work/"
source "$root/scripts/faketime.bash"
faketime_preload="$(faked_clock_preload "$(faketime_library libfaketime.so.1)" "$bin")"

# Usage: terminal_screenshot TERM COLUMNS ROWS FONT_SIZE
terminal_screenshot() {
    local term=$1 columns=$2 rows=$3 font_size=$4
    local shot="$out/terminal-${columns}x$rows.png"
    rm -f "$work/frames"
    cat >"$work/clock.sh" <<SCRIPT
cd '$work'
echo \$\$ >pid
exec env LD_PRELOAD='$faketime_preload' FAKETIME='@2026-01-05 09:05:10' NO_FAKE_STAT=1 \
    STN_DISPLAY=terminal STN_TRACE_FRAMES='$work/frames' '$bin/stnclock-vga'
SCRIPT
    LANG=C.UTF-8 xterm -tn "$term" -fa "DejaVu Sans Mono" -fs "$font_size" \
        -geometry "${columns}x$rows" -e bash "$work/clock.sh" 2>"$work/xterm.log" &
    local xterm_pid=$!
    for _ in $(seq 100); do
        [[ -s "$work/frames" ]] && break
        sleep 0.1
    done
    sleep 1
    local window
    window="$(timeout 20 xdotool search --sync --onlyvisible --pid "$xterm_pid" | head -n 1)"
    xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng >"$shot"
    kill -TERM "$(cat "$work/pid")"
    wait "$xterm_pid" || true
    echo "wrote $shot"
}

terminal_screenshot xterm-256color 80 24 12
terminal_screenshot linux 80 25 12
terminal_screenshot xterm-256color 132 43 8
terminal_screenshot linux 160 50 7
terminal_screenshot xterm-256color 200 60 6
