#!/usr/bin/env bash
# The example station that scripts/run-clock.sh shows where no CALLSIGN.CFG is: in zones east
# and west of UTC, on it and in zones with minutes, the copy holds the machine's own hours to
# UTC, the note says them (and how far off a zone with minutes is) in lines that fit 80 columns,
# and the clock's ZT face started on that copy shows the real UTC, off by just those minutes.
# Usage: example_station_test.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../process_test.bash"
source "$here/../../scripts/example_station.bash"
source "$here/../../scripts/headless_screenshot.bash"
example="$here/../../docs/example/CALLSIGN.CFG"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The minute of the day that a face's "HH:MM UTC" stands for.
day_minute() {
    local hours minutes
    IFS=: read -r hours minutes <<<"${1%% *}"
    echo $((10#$hours * 60 + 10#$minutes))
}

# The minute of the day, in UTC, of SECONDS since 1970 moved by MINUTES.
utc_minute() {
    echo $((($1 / 60 + $2) % 1440))
}

# Runs the ZT clock headless on the copy in FOLDER until its first face, and fails unless that
# face shows the UTC of its moment moved by MINUTES (the trace is written just after the face is
# shown, so up to two seconds after the reading it shows).
expect_face_utc() {
    local zone="$1" folder="$2" minutes="$3" trace="$2/frames" moment shown status=0
    (cd "$folder" && first_face_run "$trace" TZ="$zone" "$bin/stnclock-vga" ZT) || status=$?
    [[ $status -eq 143 && -s $trace ]] || fail "TZ=$zone: the clock ended with $status, no face shown"
    read -r moment shown <"$trace"
    moment=${moment%.*}
    [[ $shown == *" UTC" ]] || fail "TZ=$zone: the face shows '$shown', not a UTC time"
    local minute
    minute="$(day_minute "$shown")"
    [[ $minute == "$(utc_minute "$moment" "$minutes")" ||
        $minute == "$(utc_minute $((moment - 2)) "$minutes")" ]] ||
        fail "TZ=$zone: the face shows $shown at $(TZ=UTC0 date -d "@$moment" +%T) UTC," \
            "not $minutes minutes from it"
}

# POSIX zones, which need no time zone database: name, date +%z, hours to UTC, minutes the
# face's UTC is ahead of the real one.
while read -r zone offset hours minutes; do
    folder="$work/$offset"
    mkdir "$folder"
    TZ="$zone" make_example_station "$folder"
    note="$(TZ="$zone" example_note)"
    [[ $example_offset == "$offset" ]] || fail "TZ=$zone: offset $example_offset, not $offset"
    cmp -s <(head -n 3 "$example") <(head -n 3 "$folder/CALLSIGN.CFG") ||
        fail "TZ=$zone: the station's first three lines are not the example's"
    [[ "$(tail -n +4 "$folder/CALLSIGN.CFG")" == "$hours"$'\r' ]] ||
        fail "TZ=$zone: line 4 is $(tail -n +4 "$folder/CALLSIGN.CFG" | od -c), not $hours"
    grep -qF "this machine's offset from UTC ($offset) as its hours to UTC ($hours)" <<<"$note" ||
        fail "TZ=$zone: the note does not give the offset and hours: $note"
    # The path to stnprep stands alone on the last line; every other line fits 80 columns.
    while IFS= read -r line; do
        [[ $line == "  $example_root/"* ]] || ((${#line} <= 80)) ||
            fail "TZ=$zone: a line of the note is ${#line} columns wide: $line"
    done <<<"$note"
    case "$minutes" in
        0) ! grep -q "minutes" <<<"$note" || fail "TZ=$zone: the note speaks of minutes: $note" ;;
        -*) grep -qF "is ${minutes#-} minutes behind the real UTC" <<<"$note" ||
            fail "TZ=$zone: the note does not say the UTC is ${minutes#-} minutes behind: $note" ;;
        *) grep -qF "is $minutes minutes ahead of the real UTC" <<<"$note" ||
            fail "TZ=$zone: the note does not say the UTC is $minutes minutes ahead: $note" ;;
    esac
    expect_face_utc "$zone" "$folder" "$minutes"
    echo "TZ=$zone ($offset): hours to UTC $hours, the face's UTC $minutes minutes off"
done <<'ZONES'
UTC0 +0000 0 0
CET-1 +0100 -1 0
EST5 -0500 5 0
LINT-14 +1400 -14 0
IST-5:30 +0530 -5 30
NPT-5:45 +0545 -6 -15
MART9:30 -0930 9 -30
ZONES
echo "PASS"
