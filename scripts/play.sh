#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Extra arguments go to the game,
# for example: scripts/play.sh --headless --frames 600
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARENA_TESTS=OFF
cmake --build "$root/build/release" -j "$(nproc)" --target arena-heroes
exec "$root/build/release/app/arena-heroes" --data-dir "$root/data" "$@"
