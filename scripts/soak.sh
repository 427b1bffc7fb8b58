#!/usr/bin/env bash
# Runs a clock build for days of faked, sped-up time (libfaketime), headless, with the alarm set
# for 00:01 so that it plays once each simulated day, and reports: memory sampled every 10 s (near
# the start, after a tenth of the run, at the end, and its growth in between), passes and clears in
# each simulated minute, the tunes found in the sound, and what the clock wrote. The clock is ended
# with a key, as its user ends it, so that a sanitized build's leaks are reported at its exit.
# The simulated time starts on 2026-02-27 at 23:58 UTC, so the run crosses midnights and the end
# of February (no leap day in 2026).
# Usage: scripts/soak.sh [BUILD] [SPEED] [HOURS] [BIN_DIR]
#   (defaults: the first display build of BIN_DIR/clock-builds.txt, 100, 48, build/release/bin)
# SOAK_AUDIO_DELAY_MS sets SDL's disk audio pacing (see below); SOAK_KEEP=1 keeps the files.
#
# SOAK_RIG=1 adds the rig: the clock runs with --rig against Hamlib's dummy rig served by a real
# rigctld on the loopback (scripts/dummy_rig.bash) and with --ident=10, while push-to-talk is set
# on and off in turn every 0.15 real seconds (`T 1`, `T 0` on a link of the script's own), 15
# faked seconds each at x100: some 2400 transmissions in a simulated day, the timer started by
# the first and again by the first after each ID NOW. The report adds the transmissions set and
# those shown (ON THE AIR in the frame trace), the timer's reminders, the clock's links to rigctld
# and rigctld's CPU.
# The rig stays on the real clock, as rigctld does, through the preloaded bench/soak/wait_speed.c.
# Under libfaketime alone the monitor read the rig once and never again: its pauses are waits on
# a condition variable, which libfaketime does not fake, until a deadline read on the monotonic
# clock, which it does fake (it reads as the faked date, decades past the real one). And Hamlib's
# half-second wait for each answer (select) became 5 ms, which rigctld, answering the changes of
# push-to-talk too, missed now and then: RIG ? and a new link. FAKETIME_DONT_FAKE_MONOTONIC=1
# would mend the pauses but puts the clock's own waits on the real clock too (the clear late in
# second 59 came 90 faked seconds late). With the shim the monitor reads push-to-talk ten times a
# real second, a real clock's load on rigctld, and each answer has its real half second. One
# bound is still read on the faked clock: a call to the rig that takes more than 3 faked seconds,
# 30 real ms at x100, is taken as stuck and the link made anew; the report counts the links.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/process_figures.bash"
source "$root/scripts/built_programs.bash"
source "$root/scripts/clock_builds.bash"
build="$(chosen_clock_build "${4-}" "${1-}")"
speed="${2:-100}"
hours="${3:-48}"
bin="$(built_programs "${4-}" "stnclock-$build" soak_tune_count soak_wait_speed.so faketime_unshared.so)"
start="2026-02-27 23:58:00"
alarm="0001"
source "$root/scripts/faketime.bash"
faketime_preload="$(faked_clock_preload "$(faketime_library libfaketime.so.1)" "$bin")"
rig="${SOAK_RIG:-}"
clock_arguments=(MT "$alarm")
# Each state of push-to-talk, in real seconds: the monitor reads it every 0.1 s.
push_to_talk_hold=0.15

work="$(mktemp -d)"
clock_pid=""
listener_pid=""
toggler_pid=""
cleanup() {
    for pid in "$toggler_pid" "$clock_pid" "$listener_pid"; do
        if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi
    done
    if [[ -n "${dummy_rig_pid:-}" ]]; then stop_dummy_rig; fi
    if [[ -n "${SOAK_KEEP:-}" ]]; then echo "files kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

if [[ -n $rig ]]; then
    source "$root/scripts/dummy_rig.bash"
    start_dummy_rig any "$work/rig-links.txt"
    exec 9<>"/dev/tcp/127.0.0.1/$dummy_rig_port"
    clock_arguments+=("--rig=127.0.0.1:$dummy_rig_port" --ident=10)
fi
# Sets push-to-talk on the script's link: rigctl takes over 100 ms to start.
set_push_to_talk() {
    local answer
    printf 'T %s\n' "$1" >&9
    read -r answer <&9
    [[ $answer == "RPRT 0" ]] || echo "rigctld answered T $1 with $answer"
}
# One line for each transmission, and rigctld's answers other than RPRT 0.
toggle_push_to_talk() {
    while :; do
        set_push_to_talk 1
        sleep "$push_to_talk_hold"
        set_push_to_talk 0
        echo transmission
        sleep "$push_to_talk_hold"
    done >"$work/toggles.txt"
}

# The sound of days would fill the disk: it goes through a pipe to the tune counter instead. The
# script holds the pipe open too, so that the counter reads on while the sound device is closed
# (3 real seconds after each sound: the shim keeps the sound thread's waits on the real clock).
mkfifo -m 600 "$work/sound.f32"
"$bin/soak_tune_count" <"$work/sound.f32" >"$work/tunes.txt" 9>&- &
listener_pid=$!
exec 3>"$work/sound.f32"

# SDL's disk driver paces itself with a sleep of this many (faked) milliseconds per 1024-sample
# buffer, nominally 21; at a high speed each buffer's real overheads, a few tens of microseconds,
# become milliseconds of faked time, and the sound would fall behind the sped-up clock. A shorter
# sleep brings it back to about its nominal rate: 17 ms at x100, measured. The tune's length in
# faked time (the gap after the alarm pass, about 21 s) shows whether the pace is right; a sound
# that falls behind stretches the clock's waits on it and costs it the second after each clear.
audio_delay_ms="${SOAK_AUDIO_DELAY_MS:-$(( speed == 100 ? 17 : 21 ))}"

cp "$root/docs/example/CALLSIGN.CFG" "$work/"
# Its keys: none until the one that ends it.
mkfifo -m 600 "$work/keys"
if [[ -n $rig ]]; then
    set_push_to_talk 0
    # rigctld has noted the script's link before it answered on it, and grep copies the line a
    # moment later.
    sleep 0.5
    rig_links_before="$(wc -l <"$work/rig-links.txt")"
fi
# A sanitized build (the debug preset's) takes the preloaded libraries and reports leaks at its
# exit, but for those tests/leak_suppressions.txt names; only the slow unwinder sees through
# Hamlib, which has no frame pointers, to the open named there.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/leak_suppressions.txt:print_suppressions=0}"
(cd "$work" && exec env TZ=UTC SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE="$work/sound.f32" SDL_DISKAUDIODELAY="$audio_delay_ms" \
    STN_TRACE_FRAMES="$work/frames.txt" STN_SOAK_SPEED="$speed" \
    LD_PRELOAD="$bin/soak_wait_speed.so:$faketime_preload" FAKETIME="@$start x$speed" \
    "$bin/stnclock-$build" "${clock_arguments[@]}" <"$work/keys" >"$work/output.txt" 2>&1 3>&- 9>&-) &
clock_pid=$!
exec 4>"$work/keys"
if [[ -n $rig ]]; then
    toggle_push_to_talk 3>&- 4>&- &
    toggler_pid=$!
    rigctld_ticks_before="$(cpu_ticks "$dummy_rig_pid")"
fi

memory() { awk '/VmHWM|VmRSS/ {printf "%s %s KiB  ", $1, $2}' "/proc/$clock_pid/status"; }
shown_time() { tail -n 1 "$work/frames.txt" 2>/dev/null | awk '{print $1}'; }
sample_memory() {
    printf '%s real s, faked %s: %s\n' "$SECONDS" \
        "$(date -u -d "@$(shown_time)" '+%F %T' 2>/dev/null || echo '-')" "$(memory)" >>"$work/memory.txt"
}

run_seconds="$(awk -v h="$hours" -v s="$speed" 'BEGIN {printf "%d", h * 3600 / s + 0.5}')"
echo "soak: stnclock-$build ${clock_arguments[*]} from $start UTC, x$speed for $hours h ($run_seconds s real)"
SECONDS=0
sleep 5
sample_memory
while (( SECONDS < run_seconds )); do
    sleep 10
    kill -0 "$clock_pid" 2>/dev/null || { echo "the clock ended early: $(cat "$work/output.txt")" >&2; exit 1; }
    sample_memory
done
ticks="$(cpu_ticks "$clock_pid")"
if [[ -n $rig ]]; then
    kill "$toggler_pid"
    wait "$toggler_pid" || true
    toggler_pid=""
fi
# Ended as its user ends it, with a key, so that a sanitized build checks for leaks at its exit
# (an end by a signal skips that); one that has not ended 10 s later gets SIGTERM.
printf q >&4
ending="the key q"
if ! timeout 10 tail --pid="$clock_pid" -f /dev/null; then
    ending="SIGTERM, 10 s after the key q"
    kill -TERM "$clock_pid"
fi
status=0
wait "$clock_pid" || status=$?
exec 4>&-
clock_pid=""
exec 3>&-
wait "$listener_pid" || true
listener_pid=""

machine_line
echo "exit code after $ending: $status"
echo "CPU: $ticks ticks of 1/$ticks_per_second s in $SECONDS real s"
# Warm-up: a tenth of the run, so the sound device and the rig's link have been made.
warm_sample="$(awk -v from="$((run_seconds / 10))" '$1 >= from {print NR; exit}' "$work/memory.txt")"
echo "memory 5 s in:   $(head -n 1 "$work/memory.txt")"
echo "after warm-up:   $(sed -n "${warm_sample}p" "$work/memory.txt")"
echo "memory at end:   $(tail -n 1 "$work/memory.txt")"
awk -v warm="$warm_sample" '
    {
        for (i = 1; i < NF; ++i) if ($i == "VmRSS:") rss = $(i + 1); else if ($i == "VmHWM:") hwm = $(i + 1)
        if (rss > peak) peak = rss
        if (NR == warm) { warm_rss = rss; warm_hwm = hwm }
        sample[NR] = rss
    }
    END {
        printf "VmRSS at each tenth of the run (KiB):"
        for (tenth = 0; tenth <= 10; ++tenth) printf " %s", sample[1 + int((NR - 1) * tenth / 10)]
        print ""
        print "largest VmRSS of " NR " samples: " peak " KiB"
        print "growth from warm-up to the end: VmRSS " rss - warm_rss " KiB, VmHWM " hwm - warm_hwm " KiB"
    }' "$work/memory.txt"
echo "the clock wrote $(wc -l <"$work/output.txt") lines:"
sort "$work/output.txt" | uniq -c | sort -rn | head -n 10
if [[ -n $rig ]]; then
    echo "rig: $(grep -c '^transmission' "$work/toggles.txt") transmissions set;" \
        "$(grep -c '^rigctld' "$work/toggles.txt") other answers than RPRT 0: $(grep -m 1 '^rigctld' "$work/toggles.txt")"
    # A transmission shown: a frame with the mark after one without it.
    awk '
        $2 == "cleared" { next }
        {
            on = index($0, "ON THE AIR") > 0
            if (on && !was_on) ++shown
            was_on = on
            unknown += index($0, "RIG ?") > 0
            timer = index($0, "ID NOW") ? "ID NOW" : index($0, "ID IN") ? "counting" : "idle"
            if (timer != last_timer) ++became[timer]
            last_timer = timer
        }
        END {
            print "rig: " shown + 0 " transmissions shown (ON THE AIR), " unknown + 0 " frames with RIG ?"
            print "timer: started " became["counting"] + 0 " times, ID NOW " became["ID NOW"] + 0 " times, stopped " became["idle"] - 1 " times"
        }' "$work/frames.txt"
    links=$(($(wc -l <"$work/rig-links.txt") - rig_links_before))
    echo "rig: the clock made $links links to rigctld ($((links - 1)) made anew)"
    rigctld_ticks=$(($(cpu_ticks "$dummy_rig_pid") - rigctld_ticks_before))
    echo "rigctld: $rigctld_ticks ticks of CPU ($(percent_of_core "$rigctld_ticks" "$SECONDS") % of a core)"
fi

# The passes and clears. With a rig the clock also shows news of it between passes, in the second
# a pass began, so a pass is the first frame of its whole faked second.
awk '$2 == "cleared" || int($1) != second {print} $2 != "cleared" {second = int($1)}' \
    "$work/frames.txt" >"$work/passes.txt"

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
        # The face stands while the reminder of the timer plays, across a change of minute too.
        if (pass_time != "" && $1 - pass_time > 5 && pass_line ~ /ID NOW/) {
            reminder[pass_minute] = reminder[int($1 / 60)] = 1
        }
        pass_line = $0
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
            if (m in reminder) {
                ++reminder_minutes
                continue
            }
            ++kinds[passes[m] + 0 " passes, " clears[m] + 0 " clear(s)"]
            if (m in late) ++late_clears
            if (passes[m] == 59 && (m in late)) ++lost_after_late
            else if (passes[m] != 60 || clears[m] != 1) odd = odd " " label[m] " (" passes[m] + 0 " passes, " clears[m] + 0 " clears)"
        }
        print minutes " whole simulated minutes:"
        for (key in kinds) print "  " kinds[key] " minutes with " key
        if (reminder_minutes) print "  " reminder_minutes " minutes with the timer'"'"'s reminder"
        print "clears after the next whole minute: " late_clears + 0 "; minutes that lost their first pass to one: " lost_after_late + 0
        print "other minutes not 60 passes and 1 clear:" (odd == "" ? " none" : odd)
    }
' "$work/passes.txt"
sort -n "$work/clear-delays.txt" | awk '{ d[NR] = $1 } END {
    printf "clear after the second-59 pass (faked ms): min %d, median %d, max %d, of %d\n", d[1], d[int((NR + 1) / 2)], d[NR], NR }'

# The alarm passes: the face showed the alarm minute while the tune played, so the next pass
# comes the tune's length later; and so for the timer's reminders, shown as ID NOW.
awk '
    $2 == "cleared" { next }
    previous_time != "" && $1 - previous_time > 5 && previous_line ~ /ID NOW/ {
        gap = $1 - previous_time
        if (!reminders++ || gap < shortest) shortest = gap
        if (gap > longest) longest = gap
    }
    previous_time != "" && $1 - previous_time > 5 && previous_line !~ /ID NOW/ {
        printf "alarm pass at %s faked UTC on ", previous_label
        system("date -u -d @" int(previous_time) " +%F | tr -d \"\\n\"")
        printf ", next pass %.1f faked s later\n", $1 - previous_time
    }
    { previous_time = $1; previous_label = $2; previous_line = $0 }
    END {
        if (reminders) printf "timer'"'"'s reminder passes: %d, next pass %.1f to %.1f faked s later\n", reminders, shortest, longest
    }
' "$work/passes.txt"
# The tunes, alike ones counted together.
awk '
    /^tune / { sub(/^tune [0-9]+ at [0-9.]+ s of sound: /, ""); ++alike[$0]; next }
    { print }
    END { for (tune in alike) print alike[tune] " tune(s): " tune }
' "$work/tunes.txt"
