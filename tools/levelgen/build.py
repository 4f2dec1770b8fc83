#!/usr/bin/env python3
"""Writes the shipped levels from their layouts (levels.py) and tuned placements (layout.json)
into an asset folder: each level's template and record, and Main's level list. With --binary it
then finds each written level's replay with `solve` and prints the `difficulty` table."""
import argparse
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import coins as coin_placer  # noqa: E402
import gen  # noqa: E402
import levels  # noqa: E402
from gen import Level  # noqa: E402


def load_layout(path):
    with open(path) as f:
        return json.load(f)


def make(number, layout):
    """Level `number` (from 1) built from its layout function with the stored placements."""
    fn = levels.ALL[number - 1]
    entry = layout.get(fn.__name__, {})
    Level.offs = {k: tuple(v) for k, v in entry.get('offs', {}).items()}
    Level.arrivals = dict(entry.get('arrivals', {}))
    Level.finish_push = entry.get('finishPush')
    try:
        L = fn(**entry.get('params', {}))
    finally:
        Level.offs, Level.arrivals, Level.finish_push = {}, {}, None
    # the list position names the level; its look follows from the number
    L.number, L.name, L.seed = number, f"Level{number:02d}", number * 7919
    L.coins = [tuple(c) for c in entry.get('coins', [])] + L.coins
    L.gems = [tuple(g) for g in entry.get('gems', [])] + L.gems
    return L


def solve(binary, assets, number, jobs, max_wait=None, in_order=False, budget=None):
    out = os.path.join(assets, 'levels', 'replays', f'level{number:02d}.replay.json')
    cmd = [binary, 'solve', '--level', str(number - 1), '--assets', assets, '--out', out, '--jobs', str(jobs)]
    if budget:
        cmd += ['--budget', str(budget)]
    if max_wait:
        cmd += ['--max-wait', str(max_wait)]
    if in_order:
        cmd += ['--in-order']
    r = subprocess.run(cmd, capture_output=True, text=True)
    sys.stdout.write(r.stdout)
    if r.returncode != 0:
        sys.exit(f"levelgen: solve failed for level {number}: {r.stdout.strip() or r.stderr.strip()}")


def trace(binary, assets, number):
    """The solved replay's path (`magnethop map --path`)."""
    with tempfile.TemporaryDirectory() as tmp:
        path_file = os.path.join(tmp, 'path.json')
        cmd = [binary, 'map', '--level', str(number - 1), '--assets', assets, '--trials', '0',
               '--out', os.path.join(tmp, 'map.png'), '--path', path_file]
        r = subprocess.run(cmd, capture_output=True, text=True)
        if r.returncode != 0:
            sys.exit(f"levelgen: map failed for level {number}: {r.stdout.strip() or r.stderr.strip()}")
        with open(path_file) as f:
            return json.load(f)


def save_layout(layout, layout_path):
    with open(layout_path, 'w') as f:
        json.dump(layout, f, indent=1)
        f.write('\n')


def measure_arrivals(binary, assets, number, layout, layout_path):
    """When the solved replay lands on each piece: a rotator's starting angle is set from it."""
    path = trace(binary, assets, number)
    entry = layout.setdefault(levels.ALL[number - 1].__name__, {})
    entry['arrivals'] = {h['piece'].rsplit('/', 1)[-1]: round(h['frame'] / 60.0, 3)
                         for h in path['hops'] if h['piece']}
    save_layout(layout, layout_path)
    make(number, layout).write(assets, number)


def replay_taps(assets, number):
    with open(os.path.join(assets, 'levels', 'replays', f'level{number:02d}.replay.json')) as f:
        replay = json.load(f)
    return [int(line.split()[0]) * replay['frameDelta'] for line in replay['input'].split('\n')
            if ' down ' in line]


def settle_rotators(binary, assets, number, layout, layout_path, longest=1.8):
    """Finds the first rotator the solved replay waits long on (more than `longest` seconds from
    the landing to the tap), takes the landing times measured up to it (a rotator's starting
    angle is set from its landing) and writes the level again. False when there is none."""
    path = trace(binary, assets, number)
    taps = replay_taps(assets, number)
    level = make(number, layout)
    kinds = {p.name: p.kind for p in level.pieces}
    arrivals = {}
    for k, hold in enumerate(path['hops']):
        name = hold['piece'].rsplit('/', 1)[-1]
        if not name or k + 1 >= len(taps):
            break
        arrive = hold['frame'] / 60.0
        arrivals[name] = round(arrive, 3)
        if kinds.get(name, '').endswith('rotator') and taps[k + 1] - arrive > longest:
            entry = layout.setdefault(levels.ALL[number - 1].__name__, {})
            old = entry.get('arrivals', {})
            if old.get(name) == arrivals[name]:
                continue  # set from this landing already: the wait is the rotator's own
            entry['arrivals'] = dict(old, **arrivals)
            save_layout(layout, layout_path)
            make(number, layout).write(assets, number)
            print(f"level {number:02d}: {name} waited {taps[k + 1] - arrive:.2f} s; its start is set "
                  f"from its landing at {arrive:.2f} s", file=sys.stderr)
            return True
    return False


def place_coins(binary, assets, number, layout, layout_path):
    """Coins along the solved replay's path, stored in the layout and written into the level."""
    path = trace(binary, assets, number)
    fn = levels.ALL[number - 1]
    entry = layout.setdefault(fn.__name__, {})
    entry['coins'] = []
    level = make(number, layout)
    if getattr(level, 'gem_saws', False):
        entry['gems'] = []
        level = make(number, layout)
    coins = coin_placer.place(level, path, entry.get('coinsPerHop', coin_placer.PER_HOP))
    entry['coins'] = [list(c) for c in coins]
    if getattr(level, 'gem_saws', False):
        entry['gems'] = [list(g) for g in coin_placer.place_gems(level, path, coins)]
        # coins near a gem would take its place on the path
        entry['coins'] = [c for c in entry['coins']
                          if all(abs(c[0] - g[0]) + abs(c[1] - g[1]) > 0.8 for g in entry['gems'])]
    save_layout(layout, layout_path)
    make(number, layout).write(assets, number)
    print(f"level {number:02d}: {len(entry['coins'])} coins along the path", file=sys.stderr)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument('assets', help='asset folder to write into (holds scenes/Main.scene.json)')
    ap.add_argument('--levels', help='level numbers to write, e.g. 3,5 (default: all)')
    ap.add_argument('--layout', default=os.path.join(HERE, 'layout.json'), help='tuned placements')
    ap.add_argument('--binary', help='magnethop binary: solve the written levels and print their difficulty')
    ap.add_argument('--jobs', type=int, default=4, help='cores for solve and difficulty')
    ap.add_argument('--coins', action='store_true',
                    help='with --binary: place the coins of each solved level along its path (into the layout)')
    ap.add_argument('--no-difficulty', action='store_true', help='with --binary: solve only')
    ap.add_argument('--in-order', action='store_true',
                    help="with --binary: solve --in-order (the course's pieces in order; the newer levels)")
    ap.add_argument('--arrivals', type=int, default=0, metavar='N',
                    help='with --binary: N times, take when the solved replay lands on each piece '
                         '(it sets the rotators\' starting angles), write the level again and solve again')
    ap.add_argument('--settle', type=int, default=0, metavar='N',
                    help='with --binary: up to N times, set the starting angle of the first rotator the '
                         'replay waits long on from its landing, write the level again and solve again')
    ap.add_argument('--max-wait', type=float, help='with --binary: solve --max-wait (default: the layout\'s, or 6)')
    a = ap.parse_args()

    main_scene = os.path.join(a.assets, 'scenes', 'Main.scene.json')
    if not os.path.isfile(main_scene):
        sys.exit(f"levelgen: {main_scene}: no such file (is {a.assets} an asset folder?)")
    layout = load_layout(a.layout)
    count = len(levels.ALL)
    numbers = list(range(1, count + 1))
    if a.levels:
        try:
            numbers = [int(v) for v in a.levels.split(',')]
        except ValueError:
            sys.exit(f"levelgen: --levels {a.levels}: not a list of level numbers")
        bad = [n for n in numbers if not 1 <= n <= count]
        if bad:
            sys.exit(f"levelgen: --levels {a.levels}: the layouts hold levels 1 to {count}")
    for n in numbers:
        make(n, layout).write(a.assets, n)
        print(f"wrote level {n:02d}", file=sys.stderr)
    gen.set_level_list(a.assets, range(1, count + 1))
    if a.binary:
        for n in numbers:
            wait = a.max_wait or layout.get(levels.ALL[n - 1].__name__, {}).get('maxWait')
            entry = layout.get(levels.ALL[n - 1].__name__, {})
            order = a.in_order or entry.get('inOrder', False)
            budget = entry.get('budget')
            solve(a.binary, a.assets, n, a.jobs, wait, order, budget)
            for _ in range(a.arrivals):
                measure_arrivals(a.binary, a.assets, n, layout, a.layout)
                solve(a.binary, a.assets, n, a.jobs, wait, order, budget)
            for _ in range(a.settle):
                if not settle_rotators(a.binary, a.assets, n, layout, a.layout):
                    break
                solve(a.binary, a.assets, n, a.jobs, wait, order, budget)
            if a.coins:
                place_coins(a.binary, a.assets, n, layout, a.layout)
        if a.no_difficulty:
            return
        r = subprocess.run([a.binary, 'difficulty', '--assets', a.assets, '--jobs', str(a.jobs)])
        sys.exit(r.returncode)


if __name__ == '__main__':
    main()
