#!/usr/bin/env bash
# Builds the fuzz targets (clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each in turn for SECONDS (60 by default). Each target's corpus grows in
# build/fuzz/corpus/<target>, seeded from tests/fuzz/corpus/<target>; an input that breaks a target
# is kept in build/fuzz/artifacts/<target>/. Set FUZZ_SEED to repeat a run (each run prints its
# seed as "INFO: Seed:").
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
seconds="${1:-60}"
[[ $# -gt 0 ]] && shift
[[ $seconds =~ ^[0-9]+$ ]] || { echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...]" >&2; exit 2; }

scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
    for binary in build/fuzz/bin/fuzz_*; do
        targets+=("$(basename "$binary")")
    done
fi
seed_option=()
[[ -n ${FUZZ_SEED:-} ]] && seed_option=(-seed="$FUZZ_SEED")

failed=()
for target in "${targets[@]}"; do
    corpus="$root/build/fuzz/corpus/$target"
    artifacts="$root/build/fuzz/artifacts/$target"
    mkdir -p "$corpus" "$artifacts"
    echo "== $target: ${seconds} s"
    if ! "$root/build/fuzz/bin/$target" "${seed_option[@]}" -max_total_time="$seconds" -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$root/tests/fuzz/corpus/$target"; then
        failed+=("$target")
    fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
    echo "Fuzz targets that found a fault: ${failed[*]} (inputs in build/fuzz/artifacts/)" >&2
    echo "Rerun one input with: build/fuzz/bin/TARGET build/fuzz/artifacts/TARGET/FILE" >&2
    exit 1
fi
echo "Every fuzz target ran ${seconds} s without a fault."
