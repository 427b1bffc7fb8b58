# Sourced by the scripts that need a rig: Hamlib's dummy rig served by a real rigctld on a free
# loopback port, whose push-to-talk, frequency and mode rigctl sets (-P RIG: without it the dummy
# has no push-to-talk to set or read).
#   start_dummy_rig PORT|any [LINKS_FILE]
#                            starts it (on PORT, or on a free one) and waits until it answers;
#                            sets dummy_rig_port and dummy_rig_pid. With LINKS_FILE, rigctld
#                            writes there one line for each connection it takes.
#   dummy_rig COMMAND...     one rigctl command to it ("T 1", "F 14074000")
#   stop_dummy_rig           kills it and waits for it
start_dummy_rig() {
    local wanted=$1 port rigctld _
    for _ in 1 2 3 4 5; do
        port=$wanted
        [[ $wanted != any ]] || port=$((20000 + RANDOM % 40000))
        rigctld=(rigctld -m 1 -P RIG -T 127.0.0.1 -t "$port")
        if [[ -n ${2-} ]]; then
            # Only its trace level tells of connections, among some ten lines a command.
            "${rigctld[@]}" -vvvv </dev/null >/dev/null \
                2> >(grep -a --line-buffered 'Connection opened' >"$2") &
        else
            "${rigctld[@]}" </dev/null >/dev/null 2>&1 &
        fi
        dummy_rig_pid=$!
        dummy_rig_port=$port
        # It takes connections a little before it answers on them; one whose port is taken ends.
        for _ in $(seq 100); do
            [[ "$(rigctl -m 2 -r "127.0.0.1:$port" t 2>/dev/null)" == 0 ]] && return 0
            kill -0 "$dummy_rig_pid" 2>/dev/null || break
            sleep 0.05
        done
        stop_dummy_rig
        [[ $wanted == any ]] || break
    done
    echo "no rigctld could be started on port $wanted" >&2
    return 1
}

dummy_rig() {
    rigctl -m 2 -r "127.0.0.1:$dummy_rig_port" "$@" >/dev/null
}

stop_dummy_rig() {
    kill "$dummy_rig_pid" 2>/dev/null || true
    wait "$dummy_rig_pid" 2>/dev/null || true
}
