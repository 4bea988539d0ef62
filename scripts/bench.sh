#!/usr/bin/env bash
# Builds the optimised benchmarks and runs them (not part of the tests).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DARENA_TESTS=OFF -DARENA_BENCH=ON
cmake --build "$root/build/bench" -j "$(nproc)"
for b in "$root"/build/bench/bench/*; do
  [ -x "$b" ] && [ -f "$b" ] && "$b" "$@"
done
