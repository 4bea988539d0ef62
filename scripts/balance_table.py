#!/usr/bin/env python3
"""Prints the balance checks' table from the bot's run records (one save folder per seed).

Each seed's session starts on a fresh save: its first run is the starting hero at level 1 with no
upgrades (the wins and the run length are measured on it); later runs of the session are the same
player's next runs, which count for the kinds of loot and cards seen."""
import glob
import json
import os
import sys

out, seeds, data = sys.argv[1], int(sys.argv[2]), sys.argv[3]


def asset_name(path):
    return os.path.basename(path).split(".")[0]


def read_json(path):
    with open(path) as f:
        return json.load(f)


runs = []
upgrades = set()  # every card the player got, by offer, chest or ad (the level's analytics)
for seed in range(1, seeds + 1):
    path = os.path.join(out, str(seed), "bot-runs.jsonl")
    if not os.path.exists(path):
        print(f"seed {seed}: no run recorded; the session said:")
        with open(os.path.join(out, f"{seed}.out")) as f:
            print("  " + "".join(f.readlines()[-3:]).strip().replace("\n", "\n  "))
        continue
    with open(path) as f:
        for index, line in enumerate(f):
            run = json.loads(line)
            run["seed"] = seed
            run["first"] = index == 0
            runs.append(run)
    events = os.path.join(out, str(seed), "analytics.jsonl")
    if os.path.exists(events):
        with open(events) as f:
            for line in f:
                try:
                    event = json.loads(line)
                except ValueError:
                    continue  # a line cut by the session's end
                if event.get("event") == "player_upgrade":
                    upgrades.add(event.get("parameters", {}).get("Upgrade", ""))

first = [r for r in runs if r["first"] and r["arena"] == 1 and r["mode"] == "waves"]
wins = sum(1 for r in first if r["outcome"] == "won")
minutes = [r["game_time"] / 60 for r in first if r["outcome"] == "won"]

# Loot kinds: the currencies a kind in "Loot Data" adds to. A currency no loot kind adds to is not
# dropped in a run (scrap comes from quests, the shop and the home's gifts) and is listed apart.
currencies = sorted(asset_name(p) for p in glob.glob(os.path.join(data, "resources/Currencies/*.asset.json")))
dropped = set()
for p in glob.glob(os.path.join(data, "resources/Loot Data/*.asset.json")):
    target = read_json(p).get("floatChange", {}).get("type", "")
    if target.startswith("Currencies/"):
        dropped.add(target.split("/", 1)[1])
loot_kinds = sorted(c for c in currencies if c in dropped)
not_loot = sorted(c for c in currencies if c not in dropped)
loot_seen = sorted({k for r in runs for k, v in r["loot"].items() if v > 0 and k in loot_kinds})

cards = sorted(asset_name(p) for p in glob.glob(os.path.join(data, "resources/Awards/Cards/*.asset.json")))
cards_seen = sorted(({c for r in runs for c in r["cards"]} | upgrades) & set(cards))
runs_per_seed = max((sum(1 for r in runs if r["seed"] == s) for s in range(1, seeds + 1)), default=0)


def row(check, value, held):
    print(f"| {check} | {value} | {held} |")


print()
print("| check | measured | holds |")
print("|---|---|---|")
row("arena 1 won by the starting hero at level 1 (at least 15 of 20)",
    f"{wins} of {len(first)} first runs ({seeds} seeds)", "yes" if wins >= 15 * seeds / 20 else "no")
if minutes:
    row("an arena 1 run lasts 3-5 minutes of game time",
        f"{min(minutes):.1f}-{max(minutes):.1f} min, mean {sum(minutes) / len(minutes):.1f} (won first runs)",
        "yes" if 3 <= min(minutes) and max(minutes) <= 5 else "no")
row("the last arena won in none", "not played: it is not reachable from a fresh save", "not measured")
row(f"every loot kind seen ({runs_per_seed} runs a seed)",
    f"{len(loot_seen)} of {len(loot_kinds)}: {', '.join(loot_seen) or 'none'}",
    "yes" if set(loot_kinds) <= set(loot_seen) else "no (missing " + ", ".join(sorted(set(loot_kinds) - set(loot_seen))) + ")")
if not_loot:
    print(f"|   currencies no loot kind drops (earned from quests, the shop and gifts) | {', '.join(not_loot)} | not a drop |")
row(f"every card kind seen ({runs_per_seed} runs a seed)", f"{len(cards_seen)} of {len(cards)}",
    "yes" if set(cards) <= set(cards_seen) else "no (missing " + ", ".join(sorted(set(cards) - set(cards_seen))) + ")")
outcomes = {}
for r in runs:
    key = ("first " if r["first"] else "later ") + r["outcome"]
    outcomes[key] = outcomes.get(key, 0) + 1
print()
print("runs: " + ", ".join(f"{k} {v}" for k, v in sorted(outcomes.items())))
