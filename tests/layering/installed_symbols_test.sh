#!/usr/bin/env bash
# No installed program carries a test hook: nm finds no symbol of a `testing` namespace in any of
# them. A program without its symbol table would pass unseen, so each must show its `main`.
# Usage: installed_symbols_test.sh PROGRAM...
set -euo pipefail
status=0
for program in "$@"; do
    symbols="$(nm --demangle --defined-only "$program")"
    if ! grep -Eq ' T main$' <<<"$symbols"; then
        echo "FAIL: $program has no symbol table to look in" >&2
        status=1
        continue
    fi
    hooks="$(grep -E '(^|[^[:alnum:]_])testing::' <<<"$symbols" || true)"
    if [[ -n $hooks ]]; then
        echo "FAIL: $(basename "$program") holds test hooks:" >&2
        head -n 20 <<<"$hooks" >&2
        status=1
    fi
done
if [[ $status -eq 0 ]]; then
    echo "no testing symbol in $*"
fi
exit "$status"
