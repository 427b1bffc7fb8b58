# Sourced by the scripts that need a rig: Hamlib's dummy rig served by a real rigctld on a free
# loopback port, whose push-to-talk, frequency and mode rigctl sets (-P RIG: without it the dummy
# has no push-to-talk to set or read).
#   start_dummy_rig PORT|any starts it (on PORT, or on a free one) and waits until it answers;
#                            sets dummy_rig_port and dummy_rig_pid
#   dummy_rig COMMAND...     one rigctl command to it ("T 1", "F 14074000")
#   stop_dummy_rig           kills it and waits for it
start_dummy_rig() {
    local wanted=$1 port _
    for _ in 1 2 3 4 5; do
        port=$wanted
        [[ $wanted != any ]] || port=$((20000 + RANDOM % 40000))
        rigctld -m 1 -P RIG -T 127.0.0.1 -t "$port" </dev/null >/dev/null 2>&1 &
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
