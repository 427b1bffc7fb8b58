# Sourced by the benchmarks that measure running processes: CPU ticks and peak memory read from
# /proc, and a line that names the machine the figures came from.
ticks_per_second="$(getconf CLK_TCK)"
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
peak_kib() { awk '/VmHWM/ {print $2}' "/proc/$1/status"; }
# Usage: percent_of_core TICKS SECONDS
percent_of_core() { awk -v t="$1" -v hz="$ticks_per_second" -v s="$2" 'BEGIN {printf "%.3f", 100 * t / hz / s}'; }
machine_line() {
    echo "machine: $(uname -srm), $(nproc) cores, $(awk -F: '/model name/ {print $2; exit}' /proc/cpuinfo | sed 's/^ *//'), $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo)"
}

# Usage: measure_processes SECONDS NAME PID [NAME PID ...]
# Waits SECONDS, then prints each process's CPU use over them and its peak memory.
measure_processes() {
    local seconds=$1
    shift
    local names=() pids=() starts=() i used
    while (($# >= 2)); do
        names+=("$1")
        pids+=("$2")
        shift 2
    done
    for i in "${!pids[@]}"; do
        starts+=("$(cpu_ticks "${pids[$i]}")")
    done
    sleep "$seconds"
    for i in "${!pids[@]}"; do
        used=$(($(cpu_ticks "${pids[$i]}") - starts[i]))
        echo "over $seconds s: ${names[$i]}: $(percent_of_core "$used" "$seconds")% of a core" \
            "($used ticks of 1/$ticks_per_second s), peak memory $(peak_kib "${pids[$i]}") KiB"
    done
}
