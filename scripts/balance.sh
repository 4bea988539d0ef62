#!/usr/bin/env bash
# The shipped content's balance checks, played by the bot: sessions on fresh saves (the starting
# hero at level 1, no upgrades), one per seed, side by side, then the table of the checks.
#   scripts/balance.sh            20 seeds
#   SEEDS=5 scripts/balance.sh    fewer
#   LAST=0 scripts/balance.sh     arena 1 only (no sessions on the way to the last arena)
# Each seed plays arena 1 on a fresh save, then goes on, on the same save, to the last arena the
# way a player gets there (winning the arenas before it, or paying their keys) and plays it once.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DARENA_TESTS=OFF > /dev/null
cmake --build "$root/build/release" -j "${JOBS:-$(nproc)}" --target arena-heroes > /dev/null
bin="$root/build/release/app/arena-heroes"
seeds="${SEEDS:-20}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
# The last arena: the build list's last level scene (the splash and the home come first), and the
# mode its level plays.
last="$(python3 -c "import json; print(len(json.load(open('$root/data/build.json'))['scenes']) - 2)")"
last_mode=waves
if grep -q '"TimedEnemiesManager"' "$root/data/scenes/Level$last.scene.json"; then last_mode=timed; fi
echo "balance: $seeds sessions of arena 1 on fresh saves, $(nproc) at a time"
# A fresh install opens arena 1 straight from the splash; the bot plays it to the end screen and home.
seq 1 "$seeds" | xargs -P "$(nproc)" -I{} sh -c \
  '"$0" --headless --bot --seed {} --data-dir "$2" --save-dir "$1/{}" --frames 216000 > "$1/{}.out" 2>&1 || true' \
  "$bin" "$out" "$root/data"
# What the first sessions recorded: the arena 1 checks read these runs only.
for seed in $(seq 1 "$seeds"); do
  if [ -f "$out/$seed/bot-runs.jsonl" ]; then cp "$out/$seed/bot-runs.jsonl" "$out/$seed/first-runs.jsonl"; fi
done
if [ "${LAST:-1}" != 0 ]; then
  echo "balance: the same saves go on to the last arena ($last, $last_mode)"
  seq 1 "$seeds" | xargs -P "$(nproc)" -I{} sh -c \
    '"$0" --headless --bot --seed {} --arena "$3" --mode "$4" --data-dir "$2" --save-dir "$1/{}" > "$1/{}.last.out" 2>&1 || true' \
    "$bin" "$out" "$root/data" "$last" "$last_mode"
fi
python3 "$root/scripts/balance_table.py" "$out" "$seeds" "$root/data" "$last"
