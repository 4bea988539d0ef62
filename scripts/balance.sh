#!/usr/bin/env bash
# The shipped content's balance checks, played by the bot: sessions on fresh saves (the starting
# hero at level 1, no upgrades), one per seed, side by side, then the table of the checks.
#   scripts/balance.sh            20 seeds
#   SEEDS=5 scripts/balance.sh    fewer
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARENA_TESTS=OFF > /dev/null
cmake --build "$root/build/release" -j "${JOBS:-$(nproc)}" --target arena-heroes > /dev/null
bin="$root/build/release/app/arena-heroes"
seeds="${SEEDS:-20}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
echo "balance: $seeds sessions of arena 1 on fresh saves, $(nproc) at a time"
# A fresh install opens arena 1 straight from the splash; the bot plays it to the end screen and home.
seq 1 "$seeds" | xargs -P "$(nproc)" -I{} sh -c \
  '"$0" --headless --bot --seed {} --data-dir "$2" --save-dir "$1/{}" --frames 216000 > "$1/{}.out" 2>&1 || true' \
  "$bin" "$out" "$root/data"
python3 "$root/scripts/balance_table.py" "$out" "$seeds" "$root/data"
