"""Coins along a solved level's path: where the replay's head flies, at an even spacing, clear of
the pieces, the start pose, the finish and every saw's reach (docs/levels.md)."""
import math

from gen import seg_dist

SPACING = 0.95       # along the path, between coins of one flight
CLEAR_PIECE = 1.25   # from a piece's centre
CLEAR_START = 1.6    # from the head at the start
CLEAR_FINISH = 2.4   # from the finish's centre
CLEAR_SAW = 1.6      # from anywhere on a saw's slide
PER_HOP = 3          # at most, per flight


def _flights(path):
    """The head's points between each launch and the next hold, as lists of (x, y)."""
    pts = [(p[0], p[1]) for p in path['head']]
    holds = [h['head'] for h in path['hops']]
    flights, cur, k = [], [], 0
    start = path.get('start', {}).get('head')
    anchor = (start[0], start[1]) if start else pts[0]
    for p in pts:
        if k < len(holds) and math.hypot(p[0] - holds[k][0], p[1] - holds[k][1]) < 0.05:
            if cur:
                flights.append(cur)
            cur, k = [], k + 1
            anchor = p
            continue
        if math.hypot(p[0] - anchor[0], p[1] - anchor[1]) > 0.6:
            cur.append(p)
    if cur:
        flights.append(cur)
    return flights


def place(level, path, per_hop=PER_HOP):
    """Coin positions for `level` (a gen.Level, built) along `path` (map --path JSON)."""
    start = path.get('start', {}).get('head')
    saws = [level.saw_path(s) for s in level.saws]
    def clear(p):
        if any(math.hypot(p[0] - q.pos[0], p[1] - q.pos[1]) < CLEAR_PIECE for q in level.pieces):
            return False
        if start and math.hypot(p[0] - start[0], p[1] - start[1]) < CLEAR_START:
            return False
        fx, fy = level.finish
        if math.hypot(p[0] - fx, p[1] - (fy + 1.0)) < CLEAR_FINISH:
            return False
        return all(seg_dist(p, a, b) >= CLEAR_SAW for a, b in saws)
    coins = []
    # The first flight leaves from where the ragdoll waits for the first tap, and a ragdoll left
    # waiting swings (a turning start sweeps a wide circle): coins there would be taken untapped.
    for flight in _flights(path)[1:]:
        placed, walked, last = 0, 0.0, None
        for p in flight:
            if last is not None:
                walked += math.hypot(p[0] - last[0], p[1] - last[1])
            last = p
            if walked < SPACING or placed >= per_hop or not clear(p):
                continue
            if coins and math.hypot(p[0] - coins[-1][0], p[1] - coins[-1][1]) < SPACING * 0.8:
                continue
            coins.append((round(p[0], 3), round(p[1], 3)))
            placed += 1
            walked = 0.0
    return coins


GEM_NEAR = (1.25, 1.55)  # from a saw's slide: nearer than the coins dare


def place_gems(level, path, coins=()):
    """One gem by each moving saw, on the path where it passes nearest the blade's slide (but
    clear of it): the tap that takes it flies close to the saw."""
    saws = [level.saw_path(s) for s in level.saws if not s['fixed']]
    flights = _flights(path)
    gems = []
    for a, b in saws:
        best = None
        for flight in flights:
            for p in flight:
                d = seg_dist(p, a, b)
                if not GEM_NEAR[0] <= d <= GEM_NEAR[1]:
                    continue
                if any(math.hypot(p[0] - q.pos[0], p[1] - q.pos[1]) < CLEAR_PIECE for q in level.pieces):
                    continue
                if any(math.hypot(p[0] - c[0], p[1] - c[1]) < 0.8 for c in list(coins) + gems):
                    continue
                if best is None or d < best[0]:
                    best = (d, (round(p[0], 3), round(p[1], 3)))
        if best:
            gems.append(best[1])
    return gems
