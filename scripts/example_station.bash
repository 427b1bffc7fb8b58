# shellcheck shell=bash
# Sourced by scripts/run-clock.sh: the example station it shows where the current folder has no
# CALLSIGN.CFG. The copy carries this machine's own hours to UTC in place of the example's -5
# (kept in docs/example/ for the screenshots), so that the clock's ZT face shows the real UTC.
example_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Usage: hours_to_utc OFFSET   (OFFSET as `date +%z` gives it: +0100, -0500, +0530)
# The whole hours to add to local time to give UTC, the nearest to the offset; half an hour
# drops its minutes. +0100 gives -1, -0500 gives 5, +0530 gives -5, +0545 gives -6.
hours_to_utc() {
    local sign=${1:0:1} hours=$((10#${1:1:2})) minutes=$((10#${1:3:2}))
    if ((minutes > 30)); then
        hours=$((hours + 1))
    fi
    if [[ $sign == + && $hours -ne 0 ]]; then
        echo "-$hours"
    else
        echo "$hours"
    fi
}

# Usage: minutes_off OFFSET HOURS
# How many minutes the UTC that HOURS gives is ahead of the real UTC (behind when negative).
minutes_off() {
    local sign=${1:0:1} minutes=$((10#${1:1:2} * 60 + 10#${1:3:2}))
    [[ $sign == + ]] || minutes=$((-minutes))
    echo $((minutes + $2 * 60))
}

# Usage: make_example_station FOLDER
# Writes FOLDER/CALLSIGN.CFG: the example's first three lines and this machine's hours to UTC.
# Sets example_offset and example_hours for example_note.
make_example_station() {
    example_offset="$(date +%z)"
    example_hours="$(hours_to_utc "$example_offset")"
    {
        head -n 3 "$example_root/docs/example/CALLSIGN.CFG"
        printf '%s\r\n' "$example_hours"
    } >"$1/CALLSIGN.CFG"
}

# The note before and after the clock. Its lines fit 80 columns, so a terminal of that width
# wraps none of them; only the path to stnprep, on a line of its own, may be longer.
example_note() {
    echo "No CALLSIGN.CFG here: showing the example station, docs/example/CALLSIGN.CFG,"
    echo "with this machine's offset from UTC ($example_offset) as its hours to UTC ($example_hours)."
    local off
    off="$(minutes_off "$example_offset" "$example_hours")"
    if ((off > 0)); then
        echo "The file holds whole hours: its UTC (ZT) is $off minutes ahead of the real UTC."
    elif ((off < 0)); then
        echo "The file holds whole hours: its UTC (ZT) is $((-off)) minutes behind the real UTC."
    fi
    echo "Run stnprep in this folder to make your own:"
    echo "  $example_root/build/release/bin/stnprep"
}
