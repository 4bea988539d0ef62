#!/usr/bin/env python3
"""Prints the balance checks' table from the bot's run records (one save folder per seed)."""
import glob
import json
import os
import sys

out, seeds, data = sys.argv[1], int(sys.argv[2]), sys.argv[3]
last = int(sys.argv[4]) if len(sys.argv) > 4 else 0

runs = []
for seed in range(1, seeds + 1):
    path = os.path.join(out, str(seed), "bot-runs.jsonl")
    if not os.path.exists(path):
        print(f"seed {seed}: no run recorded; the session said:")
        with open(os.path.join(out, f"{seed}.out")) as f:
            print("  " + "".join(f.readlines()[-3:]).strip().replace("\n", "\n  "))
        continue
    first = os.path.join(out, str(seed), "first-runs.jsonl")
    first_count = sum(1 for _ in open(first)) if os.path.exists(first) else None
    with open(path) as f:
        for i, line in enumerate(f):
            run = json.loads(line)
            run["seed"] = seed
            # The fresh save's own session (arena 1), not the way on to the last arena.
            run["first"] = first_count is None or i < first_count
            runs.append(run)

arena1 = [r for r in runs if r["first"] and r["arena"] == 1 and r["mode"] == "waves"]
wins = sum(1 for r in arena1 if r["outcome"] == "won")
minutes = [r["game_time"] / 60 for r in arena1 if r["outcome"] == "won"]
currencies = sorted(os.path.basename(p).split(".")[0] for p in glob.glob(os.path.join(data, "resources/Currencies/*.asset.json")))
loot_seen = sorted({k for r in runs for k, v in r["loot"].items() if v > 0})
cards = sorted(os.path.basename(p).split(".")[0] for p in glob.glob(os.path.join(data, "resources/Awards/Cards/*.asset.json")))
cards_seen = sorted({c for r in runs for c in r["cards"]})


def row(check, value, held):
    print(f"| {check} | {value} | {held} |")


print()
print("| check | measured | holds |")
print("|---|---|---|")
row("arena 1 won by the starting hero at level 1 (at least 15 of 20)", f"{wins} of {len(arena1)} runs ({seeds} seeds)",
    "yes" if wins >= 15 * seeds / 20 else "no")
if minutes:
    row("an arena 1 run lasts 3-5 minutes of game time", f"{min(minutes):.1f}-{max(minutes):.1f} min, mean {sum(minutes) / len(minutes):.1f}",
        "yes" if 3 <= min(minutes) and max(minutes) <= 5 else "no")
# The last arena: the runs of it, and how far the other seeds' way to it went.
last_runs = [r for r in runs if last and r["arena"] == last]
if not last:
    row("the last arena won in none", "not played (LAST=0)", "not measured")
else:
    last_wins = sum(1 for r in last_runs if r["outcome"] == "won")
    reached = sorted({r["seed"] for r in last_runs})
    furthest = {}
    for r in runs:
        furthest[r["seed"]] = max(furthest.get(r["seed"], 0), r["arena"] + (1 if r["outcome"] == "won" else 0))
    stuck = {}
    for seed in range(1, seeds + 1):
        if seed in reached:
            continue
        where = min(furthest.get(seed, 1), last)
        stuck[where] = stuck.get(where, 0) + 1
    way = "; the way stopped at " + ", ".join(f"arena {a} ({n} seeds)" for a, n in sorted(stuck.items())) if stuck else ""
    row(f"the last arena ({last}) won in none", f"{last_wins} wins of {len(last_runs)} runs, reached by {len(reached)} of {seeds} seeds{way}",
        ("yes" if last_wins == 0 else "no") + ("" if reached else " (never reached)"))
row("every loot kind seen", f"{len(loot_seen)} of {len(currencies)}: {', '.join(loot_seen) or 'none'}",
    "yes" if set(currencies) <= set(loot_seen) else "no (missing " + ", ".join(sorted(set(currencies) - set(loot_seen))) + ")")
row("every card kind seen", f"{len(cards_seen)} of {len(cards)}",
    "yes" if set(cards) <= set(cards_seen) else "no (missing " + ", ".join(sorted(set(cards) - set(cards_seen))) + ")")
outcomes = {}
for r in runs:
    outcomes[r["outcome"]] = outcomes.get(r["outcome"], 0) + 1
print()
print("outcomes: " + ", ".join(f"{k} {v}" for k, v in sorted(outcomes.items())))
if last:
    for seed in range(1, seeds + 1):
        path = os.path.join(out, f"{seed}.last.out")
        if not os.path.exists(path):
            continue
        with open(path) as f:
            stopped = [l.strip() for l in f if "the bot stopped:" in l]
        if stopped:
            print(f"seed {seed}, on to arena {last}: {stopped[-1].replace('arena-heroes: the bot stopped: ', '')}")
