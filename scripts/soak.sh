#!/usr/bin/env bash
# Runs a clock build for days of faked, sped-up time (libfaketime), headless, with the alarm set
# for 00:01 so that it plays once each simulated day, and reports: memory near the start and at
# the end, passes and clears in each simulated minute, and each tune found in the sound.
# The simulated time starts on 2026-02-27 at 23:58 UTC, so the run crosses midnights and the end
# of February (no leap day in 2026).
# Usage: scripts/soak.sh [BUILD] [SPEED] [HOURS] [BIN_DIR]
#   (defaults: the first display build of BIN_DIR/clock-builds.txt, 100, 48, build/release/bin)
# SOAK_AUDIO_DELAY_MS sets SDL's disk audio pacing (see below); SOAK_KEEP=1 keeps the files.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/process_figures.bash"
source "$root/scripts/built_programs.bash"
source "$root/scripts/clock_builds.bash"
build="$(chosen_clock_build "${4-}" "${1-}")"
speed="${2:-100}"
hours="${3:-48}"
bin="$(built_programs "${4-}" "stnclock-$build" soak_tune_count soak_wait_speed.so)"
start="2026-02-27 23:58:00"
alarm="0001"
source "$root/scripts/faketime.bash"
faketime_library="$(faketime_library libfaketime.so.1)"

work="$(mktemp -d)"
clock_pid=""
listener_pid=""
cleanup() {
    for pid in "$clock_pid" "$listener_pid"; do
        if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi
    done
    if [[ -n "${SOAK_KEEP:-}" ]]; then echo "files kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

# The sound of days would fill the disk: it goes through a pipe to the tune counter instead.
mkfifo -m 600 "$work/sound.f32"
"$bin/soak_tune_count" <"$work/sound.f32" >"$work/tunes.txt" &
listener_pid=$!

# SDL's disk driver paces itself with a sleep of this many (faked) milliseconds per 1024-sample
# buffer, nominally 21; at a high speed each buffer's real overheads, a few tens of microseconds,
# become milliseconds of faked time, and the sound would fall behind the sped-up clock. A shorter
# sleep brings it back to about its nominal rate: 17 ms at x100, measured. The tune's length in
# faked time (the gap after the alarm pass, about 21 s) shows whether the pace is right; a sound
# that falls behind stretches the clock's waits on it and costs it the second after each clear.
audio_delay_ms="${SOAK_AUDIO_DELAY_MS:-$(( speed == 100 ? 17 : 21 ))}"

cp "$root/docs/example/CALLSIGN.CFG" "$work/"
(cd "$work" && exec env TZ=UTC SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE="$work/sound.f32" SDL_DISKAUDIODELAY="$audio_delay_ms" \
    STN_TRACE_FRAMES="$work/frames.txt" STN_SOAK_SPEED="$speed" \
    LD_PRELOAD="$bin/soak_wait_speed.so:$faketime_library" FAKETIME="@$start x$speed" \
    "$bin/stnclock-$build" MT "$alarm" </dev/null >"$work/output.txt" 2>&1) &
clock_pid=$!

memory() { awk '/VmHWM|VmRSS/ {printf "%s %s KiB  ", $1, $2}' "/proc/$clock_pid/status"; }
shown_time() { tail -n 1 "$work/frames.txt" 2>/dev/null | awk '{print $1}'; }
sample_memory() {
    printf '%s real s, faked %s: %s\n' "$SECONDS" \
        "$(date -u -d "@$(shown_time)" '+%F %T' 2>/dev/null || echo '-')" "$(memory)" >>"$work/memory.txt"
}

run_seconds="$(awk -v h="$hours" -v s="$speed" 'BEGIN {printf "%d", h * 3600 / s + 0.5}')"
echo "soak: stnclock-$build MT $alarm from $start UTC, x$speed for $hours h ($run_seconds s real)"
SECONDS=0
sleep 5
sample_memory
while (( SECONDS < run_seconds )); do
    sleep 10
    kill -0 "$clock_pid" 2>/dev/null || { echo "the clock ended early: $(cat "$work/output.txt")" >&2; exit 1; }
    sample_memory
done
ticks="$(cpu_ticks "$clock_pid")"
kill -TERM "$clock_pid"
status=0
wait "$clock_pid" || status=$?
clock_pid=""
wait "$listener_pid" || true
listener_pid=""

machine_line
echo "exit code after SIGTERM: $status"
echo "CPU: $ticks ticks of 1/$ticks_per_second s in $SECONDS real s"
echo "memory 5 s in:   $(head -n 1 "$work/memory.txt")"
echo "memory at end:   $(tail -n 1 "$work/memory.txt")"
awk '{gsub("kB","")} {for (i = 1; i < NF; ++i) if ($i == "VmRSS:") rss = $(i + 1); if (rss > peak) peak = rss}
     END {print "largest VmRSS of " NR " samples: " peak " KiB"}' "$work/memory.txt"

# Passes and clears in each whole simulated minute (the first and last are cut by the run). A
# clear belongs to the minute whose last pass it follows; one that comes after the next whole
# minute (its wait on the sound ran long) costs that minute its first pass.
awk -v delays="$work/clear-delays.txt" '
    $2 == "cleared" {
        ++clears[pass_minute]
        printf "%.0f\n", ($1 - pass_time) * 1000 >delays
        if ($1 >= (pass_minute + 1) * 60) late[pass_minute + 1] = 1
        next
    }
    {
        pass_minute = int($1 / 60)
        pass_time = $1
        ++passes[pass_minute]
        if (first == "") first = pass_minute
        last = pass_minute
        if (!(pass_minute in label)) label[pass_minute] = $2
    }
    END {
        for (m = first + 1; m < last; ++m) {
            ++minutes
            ++kinds[passes[m] + 0 " passes, " clears[m] + 0 " clear(s)"]
            if (m in late) ++late_clears
            if (passes[m] == 59 && (m in late)) ++lost_after_late
            else if (passes[m] != 60 || clears[m] != 1) odd = odd " " label[m] " (" passes[m] + 0 " passes, " clears[m] + 0 " clears)"
        }
        print minutes " whole simulated minutes:"
        for (key in kinds) print "  " kinds[key] " minutes with " key
        print "clears after the next whole minute: " late_clears + 0 "; minutes that lost their first pass to one: " lost_after_late + 0
        print "other minutes not 60 passes and 1 clear:" (odd == "" ? " none" : odd)
    }
' "$work/frames.txt"
sort -n "$work/clear-delays.txt" | awk '{ d[NR] = $1 } END {
    printf "clear after the second-59 pass (faked ms): min %d, median %d, max %d, of %d\n", d[1], d[int((NR + 1) / 2)], d[NR], NR }'

# The alarm passes: the face showed the alarm minute while the tune played, so the next pass
# comes the tune's length later.
awk '
    $2 == "cleared" { next }
    previous_time != "" && $1 - previous_time > 5 {
        printf "alarm pass at %s faked UTC on ", previous_label
        system("date -u -d @" int(previous_time) " +%F | tr -d \"\\n\"")
        printf ", next pass %.1f faked s later\n", $1 - previous_time
    }
    { previous_time = $1; previous_label = $2 }
' "$work/frames.txt"
cat "$work/tunes.txt"
