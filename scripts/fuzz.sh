#!/usr/bin/env bash
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]   (no targets: all of them)
# Fuzzes every loader: builds the libFuzzer targets (clang, with the address and undefined-behaviour
# sanitizers) in build/fuzz and runs each for SECONDS (default 60) on a copy of the committed corpus
# (tests/fuzz/corpus/<target>), FUZZ_JOBS targets at a time (default 3). Inputs that crash are kept
# in build/fuzz/artifacts; copy each one into the corpus as a regression case once it is fixed.
# Prints the number of runs per target; exits non-zero when any target crashed, hung or leaked.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
jobs="${FUZZ_JOBS:-3}"
build="$root/build/fuzz"
targets=(scene template asset buildlist loctable remoteconfig notifications savedtime)
if [ "$#" -gt 1 ]; then targets=("${@:2}"); fi

"$root/scripts/install-deps.sh"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
  -DARENA_FUZZ=ON -DARENA_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$build/artifacts" "$build/logs"

run_one() {
  local t="$1"
  local work="$build/corpus/$t"
  rm -rf "$work"
  mkdir -p "$work"
  cp "$root/tests/fuzz/corpus/$t/"* "$work/"
  # -timeout: one input taking longer is a hang; -rss_limit_mb: memory that grows without bound.
  if "$build/tests/fuzz/fuzz_$t" "$work" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
      >"$build/logs/$t.log" 2>&1; then
    echo "fuzz: $t: $(grep -m1 'stat::number_of_executed_units' "$build/logs/$t.log" | awk '{print $2}') runs, no crash"
  else
    echo "fuzz: $t: FAILED (see $build/logs/$t.log and $build/artifacts/$t-*)"
    return 1
  fi
}

failed=0
pids=()
names=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  names+=("$t")
  if [ "${#pids[@]}" -ge "$jobs" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
exit "$failed"
