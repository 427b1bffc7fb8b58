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
