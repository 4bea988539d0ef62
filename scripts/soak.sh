#!/usr/bin/env bash
# A long bot session on one save folder: consecutive runs for HOURS of game time, with the game's
# resident memory after every run (every few minutes of game time) and, at the end, how much it
# moved after warm-up.
#   scripts/soak.sh HOURS                 e.g. scripts/soak.sh 1
#   ARENA=4 MODE=timed SEED=3 scripts/soak.sh 0.5
# ARENA and MODE are the bot's --arena and --mode (default 1, waves); a later arena is reached
# the way a player reaches it, by the runs before it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
hours="${1:?usage: scripts/soak.sh HOURS}"
arena="${ARENA:-1}"
mode="${MODE:-waves}"
seed="${SEED:-1}"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DARENA_TESTS=OFF > /dev/null
cmake --build "$root/build/release" -j "${JOBS:-4}" --target arena-heroes > /dev/null
bin="$root/build/release/app/arena-heroes"
frames="$(python3 -c "print(int(float('$hours') * 3600 * 60))")"
save="$(mktemp -d)"
# The save folder (with the game's log) is kept when the session stopped on a problem.
stopped=0
trap '[ "$stopped" = 1 ] && echo "soak: the save folder and its log are kept in $save" || rm -rf "$save"' EXIT
echo "soak: $hours h of game time ($frames frames), arena $arena $mode, seed $seed, save $save"

# The game writes one line per run to standard output; after each the resident memory is read.
exec 3< <("$bin" --headless --bot --arena "$arena" --mode "$mode" --runs 1000000 --seed "$seed" --frames "$frames" \
  --data-dir "$root/data" --save-dir "$save" 2>&1 & echo "pid $!"; wait)
read -r _ pid <&3
rss_of() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }
total=0
runs=0
samples=()
while IFS= read -r line <&3; do
  case "$line" in
    bot:*)
      runs=$((runs + 1))
      rss="$(rss_of "$pid")"
      run_frames="$(sed -n 's/.* \([0-9][0-9]*\) frames,.*/\1/p' <<< "$line")"
      total=$((total + ${run_frames:-0}))
      samples+=("$rss")
      wall="$(sed -n 's/.*, \([0-9.]*\) s wall$/\1/p' <<< "$line")"
      awk -v f="$total" -v n="$runs" -v r="$rss" -v w="${wall:-0}" -v what="$(sed -n 's/^bot: \([^,]*\),.*/\1/p' <<< "$line")" \
        'BEGIN { printf "soak: %6.1f min of game, run %d (%s, %.1f s wall), resident %.1f MB\n", f / 3600, n, what, w, r / 1024 }'
      ;;
    arena-heroes:*)
      echo "$line"
      case "$line" in *"the bot stopped"*) stopped=1 ;; esac
      ;;
  esac
done
if ((${#samples[@]} < 4)); then
  echo "soak: $runs runs; too few to tell warm-up from growth"
  exit 0
fi
# Warm-up: the first quarter of the runs (pools fill, every kind of enemy and effect is made once).
warm=$(( ${#samples[@]} / 4 ))
first="${samples[$warm]}"
last="${samples[-1]}"
peak="$(printf '%s\n' "${samples[@]:$warm}" | sort -n | tail -1)"
awk -v n="$runs" -v w="$((warm + 1))" -v a="$first" -v b="$last" -v p="$peak" 'BEGIN {
  printf "soak: %d runs; after warm-up (run %d) resident %.1f MB, at the end %.1f MB (%+.1f MB), peak %.1f MB\n",
    n, w, a / 1024, b / 1024, (b - a) / 1024, p / 1024 }'
