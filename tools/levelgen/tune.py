#!/usr/bin/env python3
"""Tunes a level hop by hop, as a designer would with the level open: from the start, for each
hop, asks `magnethop solve --windows` when a tap sends the ragdoll on to the next piece; keeps
the piece where the layout puts it when that window is wide enough, otherwise tries offsets
around it and keeps the widest; takes each landing's time (a rotator's starting angle is set
from it) and taps in the chosen window to go on. Stores what it chose in layout.json (`offs`,
`arrivals`) and writes the level (docs/levels.md)."""
import argparse
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import build  # noqa: E402
import levels  # noqa: E402

GOOD = 0.45      # seconds: a window this wide needs no better place
STEPS = (-0.3, 0.0, 0.3)


def windows(binary, assets, number, after, max_wait):
    cmd = [binary, 'solve', '--level', str(number - 1), '--assets', assets, '--windows',
           '--max-wait', str(max_wait), '--jobs', '4']
    if after:
        cmd += ['--after', ','.join(f'{t:.3f}' for t in after)]
    r = subprocess.run(cmd, capture_output=True, text=True)
    hold, found = None, []
    for line in r.stdout.splitlines():
        part = line.split()
        if part[:1] == ['hold']:
            hold = (part[1], float(part[3]))
        elif part[:1] == ['window']:
            found.append(dict(start=float(part[1]), end=float(part[2]), kind=part[3], piece=part[4],
                              coins=int(part[5])))
    return hold, found


def best_to(found, target):
    """The earliest window wide enough whose hop ends on `target` (a piece's name, or
    'FINISH'); the widest when none is wide enough."""
    ok = [w for w in found if (target == 'FINISH' and w['kind'] == 'finish') or
          (w['kind'] == 'piece' and w['piece'].rsplit('/', 1)[-1] == target)]
    wide = [w for w in ok if w['end'] - w['start'] >= 0.3]
    if wide:
        return min(wide, key=lambda w: w['start'])
    return max(ok, key=lambda w: w['end'] - w['start'], default=None)


def pick(w):
    """Where solve taps in a window: its middle, at most half a second from its start."""
    return w['start'] + min((w['end'] - w['start']) / 2, 0.5)


def tune(binary, assets, number, layout, layout_path, max_wait, log):
    fn = levels.ALL[number - 1]
    entry = layout.setdefault(fn.__name__, {})
    entry.setdefault('offs', {})
    entry.setdefault('arrivals', {})

    def write():
        build.save_layout(layout, layout_path)
        build.make(number, layout).write(assets, number)

    level = build.make(number, layout)
    pieces = [p.name for p in level.pieces]
    # With two ragdolls taking turns the course lists their pieces turn by turn.
    stride = 2 if level.partner is not None else 1
    after = []
    for k in range(stride, len(pieces) + 1):
        target = pieces[k] if k < len(pieces) else 'FINISH'
        hold, found = windows(binary, assets, number, after, max_wait)
        if hold is None:
            log(f"level {number}: the taps {after} leave the ragdoll holding nothing; stopping")
            return False
        name = hold[0].rsplit('/', 1)[-1]
        if entry['arrivals'].get(name) != round(hold[1], 3) and name in pieces[1:]:
            entry['arrivals'][name] = round(hold[1], 3)
            write()
            hold, found = windows(binary, assets, number, after, max_wait)
        w = best_to(found, target)
        width = (w['end'] - w['start']) if w else 0.0
        if width < GOOD:
            base = build.make(number, layout)
            here = entry['offs'].get(target)
            if here is None:
                here = offset_of(base, target, stride)
            best = (width, here, w)
            for dx in STEPS:
                for dy in STEPS:
                    if dx == 0 and dy == 0:
                        continue
                    cand = [round(here[0] + dx, 3), round(here[1] + dy, 3)]
                    entry['offs'][target] = cand
                    write()
                    _, f2 = windows(binary, assets, number, after, max_wait)
                    w2 = best_to(f2, target)
                    w2w = (w2['end'] - w2['start']) if w2 else 0.0
                    if w2w > best[0]:
                        best = (w2w, cand, w2)
            width, chosen, w = best
            entry['offs'][target] = list(chosen)
            write()
            log(f"level {number}: hop {k} to {target}: offset {chosen}, window {width:.2f} s")
        else:
            log(f"level {number}: hop {k} to {target}: window {width:.2f} s")
        if w is None:
            log(f"level {number}: no window reaches {target} from {name}; stopping")
            return False
        after.append(pick(w))
    return True


def offset_of(level, target, stride=1):
    """The offset a layout gives `target` now: from the body leaving the same ragdoll's piece
    before it."""
    from gen import Chain, u
    names = [p.name for p in level.pieces]
    if target == 'FINISH':
        # Reached from the first ragdoll's last piece (with two, the one before the last).
        i = len(level.pieces)
        prev = level.pieces[i - stride]
        pos = level.finish
    else:
        i = names.index(target)
        prev, pos = level.pieces[i - stride], level.pieces[i].pos
    ch = Chain(level)
    ch.last = prev
    b, la = ch.launch_body()
    if target == 'FINISH':
        # The layout's finish offset is taken before the push along the last launch.
        push = levels.FINISH_PUSH if levels.Level.finish_push is None else levels.Level.finish_push
        d = u(la)
        return [round(pos[0] - b[0] - push * d[0], 3), round(pos[1] - b[1] - push * d[1], 3)]
    return [round(pos[0] - b[0], 3), round(pos[1] - b[1], 3)]


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument('assets')
    ap.add_argument('--levels', required=True, help='level numbers, e.g. 16,17')
    ap.add_argument('--binary', required=True)
    ap.add_argument('--layout', default=os.path.join(HERE, 'layout.json'))
    ap.add_argument('--max-wait', type=float, default=8.0)
    a = ap.parse_args()
    layout = build.load_layout(a.layout)
    ok = True
    for n in [int(v) for v in a.levels.split(',')]:
        ok &= tune(a.binary, a.assets, n, layout, a.layout, a.max_wait,
                   lambda m: print(m, file=sys.stderr, flush=True))
    sys.exit(0 if ok else 1)


if __name__ == '__main__':
    main()
