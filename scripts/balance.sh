#!/usr/bin/env bash
# The shipped content's balance checks, played by the bot: sessions of arena 1 on fresh saves, one
# per seed, side by side, then the table of the checks. A session's first run is the starting hero
# at level 1 with no upgrades; its second is the same player's next run, where the cards that the
# first run's kills unlock can come up.
#   scripts/balance.sh            20 seeds
#   SEEDS=5 scripts/balance.sh    fewer
#   RUNS=1                        runs a session (default 2)
#   JOBS=4                        sessions (and compile jobs) at a time; default every core
#   OUT=DIR                       keep each seed's save folder and output in DIR, new or empty
#                                 (default: a temporary folder, removed at the end)
#   DATA=DIR                      play this data folder (default the repository's data/): a copy
#                                 keeps a long pass apart from edits made while it runs
#   BUILD_TYPE=Release            the build's type (default RelWithDebInfo)
#   LAST=0                        arena 1 only (no sessions on the way to the last arena)
#   LAST_SAVE=fresh               the last arena on a save of its own that has every arena open but
#                                 is otherwise new: the starting hero at level 1, no upgrades, player
#                                 level 1 (one run a seed; far quicker than the way there)
# After its arena 1 session each seed goes on, on the same save, to the last arena the way a player
# gets there (winning the arenas before it, or paying their keys) and plays it once.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DARENA_TESTS=OFF > /dev/null
jobs="${JOBS:-$(nproc)}"
cmake --build "$root/build/release" -j "$jobs" --target arena-heroes > /dev/null
bin="$root/build/release/app/arena-heroes"
data="${DATA:-$root/data}"
seeds="${SEEDS:-20}"
runs="${RUNS:-2}"
if [ -n "${OUT:-}" ]; then
  out="$OUT"
  if [ -e "$out" ] && [ -n "$(ls -A "$out")" ]; then echo "balance: $out is not empty" >&2; exit 2; fi
  mkdir -p "$out"
else
  out="$(mktemp -d)"
  trap 'rm -rf "$out"' EXIT
fi
echo "balance: $seeds sessions of $runs runs of arena 1 on fresh saves, $jobs at a time"
# A fresh install opens arena 1 straight from the splash; the bot plays it to the end screen and home,
# then arena 1 again from the home. An hour of game a run at most.
seq 1 "$seeds" | xargs -P "$jobs" -I{} sh -c \
  '"$0" --headless --bot --runs "$3" --arena 1 --seed {} --data-dir "$2" --save-dir "$1/{}" --frames "$4" > "$1/{}.out" 2>&1 || true' \
  "$bin" "$out" "$data" "$runs" "$((216000 * runs))"
# What the arena 1 sessions recorded: the arena 1 checks read these only.
for seed in $(seq 1 "$seeds"); do
  for f in bot-runs analytics; do
    if [ -f "$out/$seed/$f.jsonl" ]; then cp "$out/$seed/$f.jsonl" "$out/$seed/first-$f.jsonl"; fi
  done
done
# The last arena: the build list's last level scene (the splash and the home come first), and the
# mode its level plays.
last=0
if [ "${LAST:-1}" != 0 ]; then
  last="$(python3 -c "import json, sys; print(len(json.load(open(sys.argv[1]))['scenes']) - 2)" "$data/build.json")"
  last_mode=waves
  if grep -q '"TimedEnemiesManager"' "$data/scenes/Level$last.scene.json"; then last_mode=timed; fi
  if [ "${LAST_SAVE:-way}" = fresh ]; then
    echo "balance: the last arena ($last, $last_mode) on saves with every arena open and nothing else"
    for seed in $(seq 1 "$seeds"); do
      mkdir -p "$out/last-$seed"
      python3 - "$out/last-$seed/prefs.sqlite" "$last" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID")
last = int(sys.argv[2])
# Progression: every arena up to the last open, none held open (the game starts at the home).
rows = [("NORVOKIT_PROGRESSION_CUR_LEVEL_NUMBER", 0, last), ("NORVOKIT_PROGRESSION_LAST_OPENED_LEVEL_NUMBER", 0, last),
        ("NORVOKIT_PROGRESSION_OPENED_LEVEL_NUMBER", 0, -1), ("UnlockedArenas_VALUE", 1, float(last))]
db.executemany("INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?, ?, ?)", rows)
db.commit()
PY
    done
    seq 1 "$seeds" | xargs -P "$jobs" -I{} sh -c \
      '"$0" --headless --bot --seed {} --arena "$3" --mode "$4" --data-dir "$2" --save-dir "$1/last-{}" > "$1/{}.last.out" 2>&1 || true' \
      "$bin" "$out" "$data" "$last" "$last_mode"
  else
    echo "balance: the same saves go on to the last arena ($last, $last_mode)"
    seq 1 "$seeds" | xargs -P "$jobs" -I{} sh -c \
      '"$0" --headless --bot --seed {} --arena "$3" --mode "$4" --data-dir "$2" --save-dir "$1/{}" > "$1/{}.last.out" 2>&1 || true' \
      "$bin" "$out" "$data" "$last" "$last_mode"
  fi
fi
python3 "$root/scripts/balance_table.py" "$out" "$seeds" "$data" "$last"
