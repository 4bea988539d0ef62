#!/usr/bin/env python3
"""Prints the balance checks' table from the bot's run records (one save folder per seed).

Each seed's session starts on a fresh save: its first run is the starting hero at level 1 with no
upgrades (the wins and the run length are measured on it); later runs of the session are the same
player's next runs, which count for the kinds of loot and cards seen. With a last arena given, the
same save then went on to it in a second session, whose runs the last-arena check reads."""
import glob
import json
import os
import sys

out, seeds, data = sys.argv[1], int(sys.argv[2]), sys.argv[3]
last = int(sys.argv[4]) if len(sys.argv) > 4 else 0


def asset_name(path):
    return os.path.basename(path).split(".")[0]


def read_json(path):
    with open(path) as f:
        return json.load(f)


runs = []
upgrades = set()  # every card the player got, by offer, chest or ad (the level's analytics)
# The player's level as the seed went on: per seed, the run (counted by level starts in the
# analytics, every arena) at which the player level first reached 2, and the highest level reached.
level_two_at = {}
top_level = {}
for seed in range(1, seeds + 1):
    path = os.path.join(out, str(seed), "bot-runs.jsonl")
    if not os.path.exists(path):
        print(f"seed {seed}: no run recorded; the session said:")
        with open(os.path.join(out, f"{seed}.out")) as f:
            print("  " + "".join(f.readlines()[-3:]).strip().replace("\n", "\n  "))
        continue
    # The arena 1 session's records, kept before the save went on to the last arena.
    first_path = os.path.join(out, str(seed), "first-bot-runs.jsonl")
    session = sum(1 for _ in open(first_path)) if os.path.exists(first_path) else None
    with open(path) as f:
        for index, line in enumerate(f):
            run = json.loads(line)
            run["seed"] = seed
            run["first"] = index == 0
            run["session"] = session is None or index < session
            runs.append(run)
    whole = os.path.join(out, str(seed), "analytics.jsonl")
    if os.path.exists(whole):
        started = 0
        with open(whole) as f:
            for line in f:
                try:
                    name = json.loads(line).get("event", "")
                except ValueError:
                    continue
                tail = name.rsplit("_", 1)[-1]
                if (name.startswith("level_start_") or name.startswith("level_restart_")) and tail.isdigit():
                    started += 1
                elif name.startswith("player_levelup_") and tail.isdigit():
                    level = int(tail)
                    top_level[seed] = max(top_level.get(seed, 1), level)
                    if level >= 2 and seed not in level_two_at:
                        level_two_at[seed] = started
    # The last arena played on a save of its own (LAST_SAVE=fresh): its runs are last-arena runs.
    fresh = os.path.join(out, f"last-{seed}", "bot-runs.jsonl")
    if os.path.exists(fresh):
        with open(fresh) as f:
            for line in f:
                run = json.loads(line)
                run["seed"], run["first"], run["session"], run["fresh"] = seed, False, False, True
                runs.append(run)
    events = os.path.join(out, str(seed), "first-analytics.jsonl")
    if not os.path.exists(events):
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
# The same player's next runs of arena 1 in the session (cards the first run unlocked, in-run ads).
later = [r for r in runs if r["session"] and not r["first"] and r["arena"] == 1 and r["mode"] == "waves"]


def outside(rs):
    """The runs whose length falls outside 3-5 minutes, by seed."""
    far = [f"seed {r['seed']} {r['game_time'] / 60:.2f}" for r in rs if not 3 <= r["game_time"] / 60 <= 5]
    return f"; outside: {', '.join(far)}" if far else ""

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
session_runs = [r for r in runs if r["session"]]
loot_seen = sorted({k for r in session_runs for k, v in r["loot"].items() if v > 0 and k in loot_kinds})

cards = sorted(asset_name(p) for p in glob.glob(os.path.join(data, "resources/Awards/Cards/*.asset.json")))
cards_seen = sorted(({c for r in session_runs for c in r["cards"]} | upgrades) & set(cards))
runs_per_seed = max((sum(1 for r in session_runs if r["seed"] == s) for s in range(1, seeds + 1)), default=0)


def row(check, value, held):
    print(f"| {check} | {value} | {held} |")


print()
print("| check | measured | holds |")
print("|---|---|---|")
row("arena 1 won by the starting hero at level 1 (at least 15 of 20)",
    f"{wins} of {len(first)} first runs ({seeds} seeds)", "yes" if wins >= 15 * seeds / 20 else "no")
if minutes:
    won_first = [r for r in first if r["outcome"] == "won"]
    row("an arena 1 run lasts 3-5 minutes of game time",
        f"{min(minutes):.1f}-{max(minutes):.1f} min, mean {sum(minutes) / len(minutes):.1f} (won first runs)"
        + outside(won_first),
        "yes" if 3 <= min(minutes) and max(minutes) <= 5 else "no")
won_later = [r for r in later if r["outcome"] == "won"]
if won_later:
    m = [r["game_time"] / 60 for r in won_later]
    print(f"|   the next arena 1 runs: {len(won_later)} of {len(later)} won, "
          f"{min(m):.1f}-{max(m):.1f} min, mean {sum(m) / len(m):.1f}{outside(won_later)} | | not a check |")
# The last arena: the runs of it, and how far the other seeds' way to it went.
last_runs = [r for r in runs if last and not r["session"] and r["arena"] == last]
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
        if seed not in reached:
            where = min(furthest.get(seed, 1), last)
            stuck[where] = stuck.get(where, 0) + 1
    way = "; the way stopped at " + ", ".join(f"arena {a} ({n} seeds)" for a, n in sorted(stuck.items())) if stuck else ""
    if any(r.get("fresh") for r in last_runs):
        way = " (saves with every arena open and nothing else: the starting hero at level 1, no upgrades)"
    row(f"the last arena ({last}) won in none",
        f"{last_wins} wins of {len(last_runs)} runs, reached by {len(reached)} of {seeds} seeds{way}",
        ("yes" if last_wins == 0 else "no") + ("" if reached else " (never reached)"))
row(f"every loot kind seen ({runs_per_seed} runs a seed)",
    f"{len(loot_seen)} of {len(loot_kinds)}: {', '.join(loot_seen) or 'none'}",
    "yes" if set(loot_kinds) <= set(loot_seen) else "no (missing " + ", ".join(sorted(set(loot_kinds) - set(loot_seen))) + ")")
if not_loot:
    print(f"|   currencies no loot kind drops (earned from quests, the shop and gifts) | {', '.join(not_loot)} | not a drop |")
row(f"every card kind seen ({runs_per_seed} runs a seed)", f"{len(cards_seen)} of {len(cards)}",
    "yes" if set(cards) <= set(cards_seen) else "no (missing " + ", ".join(sorted(set(cards) - set(cards_seen))) + ")")
# The player level a new player reaches: the first secondary weapon (and the weapons cell) opens
# at 2, the tournament at 3, the pets cell at 5.
if level_two_at or top_level:
    at = sorted(level_two_at.values())
    never = seeds - len(at)
    row("player level 2 (the first secondary weapon) within the first 3 runs",
        f"reached by {len(at)} of {seeds} seeds, at run " + (f"{at[0]}-{at[-1]}" if at else "-") +
        (f"; {never} never" if never else ""),
        "yes" if at and never == 0 and at[-1] <= 3 else "no")
    tops = [top_level.get(s, 1) for s in range(1, seeds + 1)]
    cells = ", ".join(f"{what} (level {lvl}) {sum(1 for t in tops if t >= lvl)}"
                      for what, lvl in (("weapons", 2), ("tournament", 3), ("pets", 5)))
    print(f"|   player level at each seed's end: {min(tops)}-{max(tops)}; seeds whose home opened {cells} | | |")
outcomes = {}
for r in runs:
    key = ("first " if r["first"] else "later ") + r["outcome"]
    outcomes[key] = outcomes.get(key, 0) + 1
print()
print("runs: " + ", ".join(f"{k} {v}" for k, v in sorted(outcomes.items())))
if last:
    for seed in range(1, seeds + 1):
        path = os.path.join(out, f"{seed}.last.out")
        if not os.path.exists(path):
            continue
        with open(path) as f:
            stopped = [l.strip() for l in f if "the bot stopped:" in l]
        if stopped:
            print(f"seed {seed}, on to arena {last}: {stopped[-1].replace('arena-heroes: the bot stopped: ', '')}")
