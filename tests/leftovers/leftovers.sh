#!/usr/bin/env bash
# What a run of the tests leaves behind (cmake/leftovers.cmake makes every test require it).
# Usage: leftovers.sh watch|check STATE_FOLDER RUN_TMPDIR
#   watch  before every other test: removes what an interrupted earlier run left, makes the run's
#          temporary folder RUN_TMPDIR afresh and starts a watch of /dev/shm, which keeps the names
#          that end in the process id of one of this run's processes (libfaketime's
#          faketime_shm_PID and sem.faketime_sem_PID, say). A process is this run's when TMPDIR is
#          RUN_TMPDIR in its environment, so other runs on the machine, of this suite too, do not
#          count; the watch looks as soon as the name appears, and misses a process that is gone
#          by then.
#   check  after all the others: stops the watch and fails naming what the run left, the watched
#          entries still in /dev/shm and whatever is in RUN_TMPDIR; then removes it all, so that
#          the next run starts as this one did.
# The test presets set TMPDIR to RUN_TMPDIR; a run without them (ctest without --preset) is not
# checked, and says so.
set -euo pipefail
mode=$1 state=$2 run_tmp=$3
made="$state/made"         # the watched entries, one name a line
watch_group="$state/watch" # the watch's process group
unchecked="$state/unchecked"

# Whether process $1 belongs to this run. Its environment cannot be read for a moment while it
# starts another program (exec), so it is read again a few times, a few milliseconds apart.
of_this_run() {
    local entry read_any tries
    for ((tries = 0; tries < 20; tries++)); do
        [[ -e /proc/$1 ]] || return 1
        read_any=""
        while IFS= read -r -d '' entry; do
            read_any=yes
            if [[ $entry == "TMPDIR=$run_tmp" ]]; then
                return 0
            fi
        done 2>/dev/null <"/proc/$1/environ"
        [[ -z $read_any ]] || return 1
        read -r -t 0.005 -u "$never" _ || true
    done
    return 1
}

# Reads the names made in /dev/shm and prints this run's: those that end in _PID or -PID, read at
# once, while the process that made one still runs.
keep_this_runs() {
    local name pid
    while IFS= read -r name; do
        [[ $name =~ [_-]([0-9]+)$ ]] || continue
        pid=${BASH_REMATCH[1]}
        if of_this_run "$pid"; then
            echo "$name"
        fi
    done
}

# The watch itself, leader of its own process group; it ends with the ctest that started it
# ($1), should the check never come.
follow() {
    echo $$ >"$watch_group"
    # Never written: reading it with a time limit waits without starting a process.
    rm -f "$state/never"
    mkfifo "$state/never"
    exec {never}<>"$state/never"
    inotifywait -m -e create -e moved_to --format '%f' /dev/shm 2>"$state/inotifywait.log" |
        keep_this_runs >>"$made" &
    tail --pid="$1" -f /dev/null
    kill 0
}

# What is left: watched entries still in /dev/shm, and the temporary folder's contents (tmux's
# folder of sockets, which it makes in TMUX_TMPDIR, only for the sockets in it).
left_behind() {
    local name
    if [[ -f $made ]]; then
        sort -u "$made" | while IFS= read -r name; do
            if [[ -e /dev/shm/$name ]]; then echo "/dev/shm/$name"; fi
        done
    fi
    if [[ -d $run_tmp ]]; then
        find "$run_tmp" -mindepth 1 -maxdepth 1 ! -name "tmux-$(id -u)"
        find "$run_tmp" -mindepth 2 -maxdepth 2 -path "$run_tmp/tmux-$(id -u)/*"
    fi
}

stop_watch() {
    if [[ -f $watch_group ]]; then
        kill -- "-$(cat "$watch_group")" 2>/dev/null || true
        rm -f "$watch_group"
    fi
}

start_watch() {
    if [[ -f $watch_group ]] && kill -0 -- "-$(cat "$watch_group")" 2>/dev/null; then
        # ctest --repeat starts the fixture again within its run.
        if [[ $(cat "$state/ctest" 2>/dev/null) == "$PPID" ]]; then
            echo "already watching for this run"
            exit 0
        fi
        echo "another run of this build's tests is going on: its watch is process group" \
            "$(cat "$watch_group")" >&2
        exit 1
    fi
    mkdir -p "$state"
    rm -f "$unchecked" "$watch_group"
    if [[ ${TMPDIR:-} != "$run_tmp" ]]; then
        echo "not checked: TMPDIR is not this build's run folder $run_tmp (the test presets set" \
            "it: ctest --preset NAME)"
        touch "$unchecked"
        exit 0
    fi
    local left
    mapfile -t left < <(left_behind)
    if [[ ${#left[@]} -gt 0 ]]; then
        printf 'removed, left by an earlier run that was cut short: %s\n' "${left[@]}"
        rm -rf -- "${left[@]}"
    fi
    rm -rf "$run_tmp" "$made" "$state/inotifywait.log"
    mkdir -p "$run_tmp"
    touch "$made"
    echo "$PPID" >"$state/ctest"
    setsid "$0" follow "$state" "$run_tmp" "$PPID" </dev/null >/dev/null 2>"$state/watch.log" &
    local _
    for _ in $(seq 100); do
        if grep -qs "Watches established" "$state/inotifywait.log"; then
            echo "watching /dev/shm for this run's processes (TMPDIR=$run_tmp)"
            return 0
        fi
        sleep 0.05
    done
    echo "the watch of /dev/shm did not start:" >&2
    cat "$state/watch.log" "$state/inotifywait.log" >&2 2>/dev/null || true
    stop_watch
    exit 1
}

check() {
    if [[ -f $unchecked ]]; then
        echo "not checked: TMPDIR was not this build's run folder $run_tmp"
        return 0
    fi
    stop_watch
    local left
    mapfile -t left < <(left_behind)
    rm -rf -- "${left[@]}"
    : >"$made"
    if [[ ${#left[@]} -gt 0 ]]; then
        printf 'left behind by this run: %s\n' "${left[@]}" >&2
        exit 1
    fi
    echo "this run left nothing in /dev/shm or in $run_tmp"
}

case $mode in
watch) start_watch ;;
follow) follow "$4" ;;
check) check ;;
*)
    echo "usage: $0 watch|check STATE_FOLDER RUN_TMPDIR" >&2
    exit 2
    ;;
esac
