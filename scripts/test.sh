#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer test configuration and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
jobs="$(nproc)"
cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DARENA_SANITIZE=ON -DARENA_WERROR=ON -DARENA_TESTS=ON
cmake --build "$root/build/test" -j "$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$root/build/test" --output-on-failure -j "$jobs"
# The shipped data must pass the designers' check without a single problem.
"$root/build/test/app/arena-heroes" --check-data --data-dir "$root/data"
# Each loader's fuzz target for a few seconds on the committed corpus, all at once.
FUZZ_JOBS="$jobs" "$root/scripts/fuzz.sh" 5
