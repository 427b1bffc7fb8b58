#!/usr/bin/env bash
# Plays the alarm tune through a private sound server with a null sink at 48 kHz mono float and
# reports how long after its last sample reached a prompt recording of the sink's monitor the
# tune returned (bench_tune_heard). `pulseaudio`: PulseAudio; `pipewire`: PipeWire with its
# session manager and its PulseAudio service on a private session bus, reached through that
# service; `pipewire-native`: the same server reached through PipeWire's own interface.
# Usage: bench/sound/tune_heard.sh [pulseaudio|pipewire|pipewire-native] [RUNS] [BIN_DIR]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../bench_session.bash"
server="${1:-pulseaudio}"
runs="${2:-5}"
start_bench_session "${3-}" bench_tune_heard sound_tune_driver
trap end_bench_session EXIT

export HOME="$work" XDG_RUNTIME_DIR="$work/runtime"
export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/session-bus"
mkdir -m 700 "$XDG_RUNTIME_DIR"
null_sink="sink_name=capture rate=48000 channels=1 format=float32le"

wait_for() {
    for _ in $(seq 100); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "the private sound server did not start" >&2
    return 1
}

case "$server" in
    pulseaudio)
        pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no \
            --load=module-native-protocol-unix --load="module-null-sink $null_sink" \
            2>"$work/pulseaudio.log" &
        wait_for pactl info
        export SDL_AUDIODRIVER=pulseaudio
        ;;
    pipewire | pipewire-native)
        dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" \
            2>"$work/dbus.log" &
        wait_for test -S "$work/session-bus"
        pipewire 2>"$work/pipewire.log" &
        wait_for test -S "$XDG_RUNTIME_DIR/pipewire-0"
        wireplumber 2>"$work/wireplumber.log" &
        pipewire-pulse 2>"$work/pipewire-pulse.log" &
        wait_for pactl info
        # One option a word.
        # shellcheck disable=SC2086
        pactl load-module module-null-sink $null_sink >/dev/null
        pactl set-default-sink capture
        if [[ $server == pipewire ]]; then
            export SDL_AUDIODRIVER=pulseaudio
        else
            export SDL_AUDIODRIVER=pipewire
        fi
        ;;
    *)
        echo "usage: $0 [pulseaudio|pipewire|pipewire-native] [RUNS] [BIN_DIR]" >&2
        exit 2
        ;;
esac

machine_line
echo "server: $server, reached through SDL's $SDL_AUDIODRIVER driver"
"$bin/bench_tune_heard" "$runs"
