"""The shipped levels' layouts, one function per level, and ALL: the level list in play order.
A level's number and file names come from its place in ALL (see build.py); the placements tuned
for each layout (piece offsets, landing times, coins, gems) are in layout.json, by function name."""
from gen import *


def finish_at(body, launch, gap=0.8):
    """Finish position whose box's near edge lies `gap` ahead of the body along the launch."""
    d = u(launch)
    hx, hy = 1.8, 1.7
    t = min(hx / abs(d[0]) if abs(d[0]) > 1e-6 else 1e9, hy / abs(d[1]) if abs(d[1]) > 1e-6 else 1e9)
    cx, cy = body[0] + d[0] * (t + gap), body[1] + d[1] * (t + gap)
    return (cx, cy - 1.0)


# How much farther than the tuned offset the finish stands along the last launch: reached at
# once, the finish stops the body while its limbs still fly, and the ragdoll visibly tears.
FINISH_PUSH = 0.6


def end(c, gap=1.3, launch=None):
    b, la = c.launch_body(launch)
    if 'FINISH' in c.L.offs:
        o = c.L.offs['FINISH']
        d = u(la)
        push = FINISH_PUSH if Level.finish_push is None else Level.finish_push
        c.L.set_finish((b[0] + o[0] + push * d[0], b[1] + o[1] + push * d[1]))
    else:
        c.L.set_finish(finish_at(b, la, gap))


def start_turning(c, pos, launch, a1):
    """A red start left at `launch` degrees: static, or (a1 given) a half-turn that hangs the
    ragdoll at a1 and turns it round to the launch first."""
    if a1 is None:
        c.start('Red1', 'red_static', pos, launch)
    else:
        c.start('Red1', 'red_half', pos, a1, turn=launch - a1)


# static pieces, two hops and the finish; a newcomer follows the hand.
def first_hop(th=70, off=(2.1, 2.2), ca=110, off3=(-2.3, 1.4), gap=1.3):
    L = Level(0, 'meadow')
    c = Chain(L)
    c.start('Red1', 'red_static', (-1.5, 0), th)
    c.hop('Blue2', 'blue_static', off, ca)
    c.hop('Red3', 'red_static', off3, 70)
    end(c, gap)
    L.tutorial = True
    return L


# both magnets in turn, a zigzag up to the left, starting on blue.
def zigzag(o2=(-2.3, 1.4), a2=70, o3=(2.3, 1.4), a3=110, o4=(-2.3, 1.4), a4=70, gap=0.7):
    L = Level(0, 'lagoon')
    c = Chain(L)
    c.start('Blue1', 'blue_static', (1.5, 0), 110)
    c.hop('Red2', 'red_static', o2, a2)
    c.hop('Blue3', 'blue_static', o3 or std_off(a2), a3)
    c.hop('Red4', 'red_static', o4 or std_off(a3), a4)
    end(c, gap)
    L.tutorial = True
    return L


# rotators: one slow rotator to wait on.
def slow_rotator(dur=5.0, lead=1.2, la=120):
    L = Level(0, 'sunset')
    c = Chain(L)
    c.start('Red1', 'red_static', (0, 0), 75)
    c.hop('Blue2', 'blue_rotator', (1.0, 2.6), launch=la, lead=lead, duration=dur, rotation=90)
    c.hop('Red3', 'red_static', std_off(la), 60)
    end(c)
    return L


# start on a rotator; two rotators turning opposite ways.
def two_rotators(d1=5.0, l1=0.3, d3=4.0, l3=0.3):
    L = Level(0, 'dusk')
    c = Chain(L)
    c.start('Red1', 'red_rotator', (0, 0), launch=70, lead=l1, duration=d1, rotation=-90)
    c.hop('Blue2', 'blue_static', std_off(70), 120)
    c.hop('Red3', 'red_rotator', std_off(120), launch=60, lead=l3, duration=d3, rotation=90)
    c.hop('Blue4', 'blue_static', std_off(60), 100)
    end(c)
    return L


# half-turns: pieces that turn the player round to face the next one; wait for the turn.
def half_turns(hd=0.6, t2=-120, t3=130, t4=-70):
    L = Level(0, 'meadow')
    c = Chain(L)
    c.start('Blue1', 'blue_static', (-2.0, 0), 30)
    c.hop('Red2', 'red_half', std_off(30), 180, turn=t2, duration=hd)
    c.hop('Blue3', 'blue_half', std_off(180 + t2), 0, turn=t3, duration=hd)
    c.hop('Red4', 'red_half', std_off(t3), 180, turn=t4, duration=hd)
    end(c)
    return L


# half-turns and rotators together; the first piece turns at once.
def turns_and_rotators(sp=1.0, lead=0.3):
    L = Level(0, 'lagoon')
    c = Chain(L)
    c.start('Red1', 'red_half', (2.0, 0), 0, turn=110)
    c.hop('Blue2', 'blue_rotator', std_off(110), launch=60, lead=lead, duration=3.0 / sp, rotation=-90)
    c.hop('Red3', 'red_half', std_off(60), 200, turn=-70)
    c.hop('Blue4', 'blue_rotator', std_off(130), launch=120, lead=lead, duration=3.0 / sp, rotation=90)
    end(c)
    return L


def saw_across(L, c, f=0.5, mount=0, shift=0.0):
    """A saw whose track crosses the middle of the next hop (from the last piece to the one
    placed next) at fraction f of its travel from the top; call after placing the target."""
    a = L.pieces[-2]
    ch = Chain(L); ch.last = a
    b, _ = ch.launch_body()
    t = L.pieces[-1].pos
    mid = ((b[0] + t[0]) / 2 + (shift if mount == 0 else 0), (b[1] + t[1]) / 2 + (shift if mount != 0 else 0))
    m = math.radians(mount)
    down = (math.sin(m), -math.cos(m))
    top = (mid[0] - 5.62 * f * down[0], mid[1] - 5.62 * f * down[1])
    L.saw(top, mount=mount)


# moving saws: wait for the saw to pass.
def moving_saws(fa=0.85, fb=0.25, sa=0.0, sb=0.0):
    L = Level(0, 'sunset')
    c = Chain(L)
    c.start('Red1', 'red_static', (-1.8, 0), 40)
    c.hop('Blue2', 'blue_static', std_off(40), 120)
    saw_across(L, c, fa, shift=sa)
    c.hop('Red3', 'red_static', std_off(120), 60)
    saw_across(L, c, fb, shift=sb)
    end(c)
    return L


# saws and rotators; one saw slides sideways.
def saws_and_rotators(sp=1.0, lead=0.3):
    L = Level(0, 'dusk')
    c = Chain(L)
    c.start('Blue1', 'blue_static', (1.5, 0), 120)
    b, _ = c.launch_body()
    c.hop('Red2', 'red_rotator', (-1.6, 2.6), launch=60, lead=lead, duration=3.0 / sp, rotation=-90)
    L.saw((b[0] - 3.5, b[1] + 1.3), mount=90)
    b, _ = c.launch_body()
    c.hop('Blue3', 'blue_static', std_off(60), 120)
    L.saw((b[0] + 1.2, b[1] + 4.4))
    c.hop('Red4', 'red_rotator', std_off(120), launch=70, lead=lead, duration=2.5 / sp, rotation=90)
    end(c)
    return L


# long swings: rotators with long arms carry the player round a wide circle.
def long_swings(sp=1.0, lead=0.3, a1=None):
    L = Level(0, 'meadow')
    c = Chain(L)
    start_turning(c, (-1.5, 0), 60, a1)
    c.hop('Blue2', 'blue_rotator', (1.3, 2.4), launch=110, lead=lead, duration=3.0 / sp, rotation=-90, arm=1.6)
    c.hop('Red3', 'red_rotator', std_off(110), launch=60, lead=lead, duration=3.0 / sp, rotation=90, arm=1.6)
    c.hop('Blue4', 'blue_static', std_off(60), 110)
    end(c)
    return L


# rival runners race beside the course.
def race(sp=1.0, lead=0.3, a1=-40):
    L = Level(0, 'lagoon')
    c = Chain(L)
    # The start turns up to 50 degrees before the first hop can go.
    c.start('Red1', 'red_half', (-1.0, 0), a1, turn=50 - a1)
    c.hop('Blue2', 'blue_rotator', std_off(50), launch=130, lead=lead, duration=3.0 / sp, rotation=90)
    c.hop('Red3', 'red_half', std_off(130), 0, turn=60)
    c.hop('Blue4', 'blue_rotator', std_off(60), launch=110, lead=lead, duration=2.5 / sp, rotation=-90)
    c.hop('Red5', 'red_static', std_off(110), 70)
    end(c)
    L.set_race('race_short', (6.5, -1.8, 2.0))
    return L


# gems on the way, beside a saw.
def gems(sp=1.0, lead=0.3, saw_dx=-1.5):
    L = Level(0, 'sunset')
    c = Chain(L)
    c.start('Blue1', 'blue_static', (2.0, 0), 140)
    c.hop('Red2', 'red_rotator', std_off(140), launch=50, lead=lead, duration=3.0 / sp, rotation=-90)
    c.hop('Blue3', 'blue_half', std_off(50), 180, turn=-60)
    b, _ = c.launch_body()
    L.saw((b[0] + saw_dx, b[1] + 3.6))
    c.hop('Red4', 'red_rotator', std_off(120), launch=60, lead=lead, duration=2.5 / sp, rotation=90)
    c.hop('Blue5', 'blue_static', std_off(60), 120)
    end(c)
    return L


# the bonus finale: the finish flings the player onto a staircase of multipliers.
def bonus_finale(sp=1.0, lead=0.3, a1=None):
    L = Level(0, 'dusk')
    c = Chain(L)
    start_turning(c, (-1.5, 0), 60, a1)
    c.hop('Blue2', 'blue_rotator', std_off(60), launch=130, lead=lead, duration=2.5 / sp, rotation=90)
    c.hop('Red3', 'red_rotator', std_off(130), launch=60, lead=lead, duration=2.5 / sp, rotation=-90)
    c.hop('Blue4', 'blue_half', std_off(60), 180, turn=-80)
    c.hop('Red5', 'red_static', std_off(100), 60)
    end(c)
    fx, fy = L.finish
    L.set_bonus((fx + 2.0, fy - 0.6), 'right', coins_per_step=2)
    return L


# a finale behind an x2 gate, with gems and a race.
def gated_finale(sp=1.0, lead=0.3):
    L = Level(0, 'meadow')
    c = Chain(L)
    c.start('Blue1', 'blue_half', (1.5, 0), 0, turn=130)
    c.hop('Red2', 'red_rotator', std_off(130), launch=60, lead=lead, duration=2.0 / sp, rotation=-90)
    b, _ = c.launch_body()
    L.saw((b[0] + 0.5, b[1] + 4.0))
    c.hop('Blue3', 'blue_rotator', std_off(60), launch=120, lead=lead, duration=2.0 / sp, rotation=90)
    c.hop('Red4', 'red_half', std_off(120), 180, turn=-110)
    c.hop('Blue5', 'blue_static', std_off(70), 120)
    end(c)
    fx, fy = L.finish
    L.set_bonus((fx - 2.0, fy - 0.6), 'left', coins_per_step=3)
    L.gate((fx - 1.5, fy + 2.2), 'MUL_2')
    L.set_race('race_tall', (5.5, -1.8, 2.0))
    return L


# long swings over saws, a gem, and a finale; the start hangs from a long arm.
def swings_over_saws(sp=1.0, lead=0.3, arm1=None):
    L = Level(0, 'lagoon')
    c = Chain(L)
    c.start('Red1', 'red_rotator', (-1.0, 0), launch=60, lead=lead, duration=2.5 / sp, rotation=90,
            **({'arm': arm1} if arm1 else {}))
    c.hop('Blue2', 'blue_rotator', std_off(60), launch=120, lead=lead, duration=2.5 / sp, rotation=-90, arm=1.6)
    b, _ = c.launch_body()
    L.saw((b[0] - 0.5, b[1] + 4.3))
    c.hop('Red3', 'red_static', std_off(120), 60)
    c.hop('Blue4', 'blue_rotator', std_off(60), launch=120, lead=lead, duration=2.0 / sp, rotation=90, arm=1.4)
    c.hop('Red5', 'red_half', std_off(120), 0, turn=70)
    end(c)
    fx, fy = L.finish
    L.set_bonus((fx + 2.0, fy - 0.6), 'right', coins_per_step=3)
    L.gate((fx + 1.5, fy + 2.2), 'MUL_3')
    return L


# everything at once, beside the highest race.
def everything(sp=1.0, lead=0.3):
    L = Level(0, 'sunset')
    c = Chain(L)
    c.start('Blue1', 'blue_rotator', (1.0, 0), launch=140, lead=lead, duration=2.0 / sp, rotation=90)
    c.hop('Red2', 'red_rotator', std_off(140), launch=60, lead=lead, duration=2.0 / sp, rotation=-90)
    b, _ = c.launch_body()
    L.saw((b[0] + 1.6, b[1] + 3.8))
    c.hop('Blue3', 'blue_half', std_off(60), 180, turn=-70)
    c.hop('Red4', 'red_rotator', std_off(110), launch=60, lead=lead, duration=2.0 / sp, rotation=90, arm=1.5)
    b, _ = c.launch_body()
    L.saw((b[0] - 2.8, b[1] + 1.2), mount=90)
    c.hop('Blue5', 'blue_rotator', std_off(60), launch=120, lead=lead, duration=1.8 / sp, rotation=-90)
    c.hop('Red6', 'red_static', std_off(120), 70)
    end(c)
    fx, fy = L.finish
    L.set_bonus((fx - 2.0, fy - 0.6), 'left', coins_per_step=3)
    L.gate((fx - 1.5, fy + 2.2), 'MUL_2')
    L.set_race('race_high', (5.5, -1.8, 2.0))
    return L



def chain(L, first_tap=1.0):
    """A chain whose timeline follows what `solve` does on the newer, longer courses: a hop's
    flight takes about 0.17 s to the stick, and the tap off a static piece comes about 1.07 s
    after it (when the window that opens during the alignment is half a second old)."""
    c = Chain(L, first_tap)
    c.FLIGHT, c.SETTLE = 0.17, 0.87
    return c


def steps(c, plan, la):
    """Lays a run of pieces from the last one, hop by hop, the colours taking turns. Each step is
    (kind, up, ...): 's' static, 'h' half-turn (arriving `d` degrees off `up`), 'r' rotator
    (seconds per quarter turn, direction), 'a' long-armed rotator (and the arm), 'sl' a static
    piece on a slider (travelling `dir` degrees); `up` is where the piece sends the body on. A
    dict at the end may give 'off' (from the body leaving the last piece), 'scale' (of the
    standard offset), 'name', 'lead'. Returns the last launch angle."""
    L = c.L
    for st in plan:
        opts = st[-1] if isinstance(st[-1], dict) else {}
        st = st[:-1] if opts else st
        kind, up = st[0], st[1]
        colour = 'blue' if c.last.colour == 'red' else 'red'
        name = opts.get('name', f"{colour.capitalize()}{len(L.pieces) + 1}")
        off = opts.get('off', std_off(la, opts.get('scale', 1.0)))
        lead = opts.get('lead', 0.3)
        if kind == 's':
            c.hop(name, f'{colour}_static', off, up)
        elif kind == 'sl':
            c.hop(name, f'{colour}_static', off, up, lead=lead, slide=st[2], phased=True)
        elif kind == 'h':
            d = st[2] if len(st) > 2 else 60
            c.hop(name, f'{colour}_half', off, up + d, turn=-d, duration=opts.get('duration', 0.6))
        elif kind == 'r':
            c.hop(name, f'{colour}_rotator', off, launch=up, lead=lead, duration=st[2], rotation=st[3])
        elif kind == 'a':
            c.hop(name, f'{colour}_rotator', off, launch=up, lead=lead, duration=st[2], rotation=st[3],
                  arm=st[4])
        else:
            raise ValueError(kind)
        la = up
    return la


# The newer levels' saws make a round trip in 7.2 s (0.8 s rests, 2 s slides): a saw across a
# hop's middle blocks it twice a trip, briefly, instead of resting on it.
SAW_QUICK = dict(slideTime=2.0, restTime=0.8)


def saw_cross(L, c, f=0.5, mount=0, shift=0.0):
    """A quick saw across the middle of the hop to the piece placed last (see saw_across)."""
    saw_across(L, c, f, mount, shift)
    L.saws[-1]['kw'].update(SAW_QUICK)


def piece(L, name):
    return next(p for p in L.pieces if p.name == name)


def sign_beside(L, name, p, text, dx=0.0, dy=1.9):
    """A milestone text just above piece `p`, towards the camera; it pops when `p` is reached.
    It stands over the middle of the hop from `p` on, where the camera looks: over the piece
    itself a wide text runs off the side of a phone."""
    i = L.pieces.index(p)
    nxt = L.pieces[i + 1] if i + 1 < len(L.pieces) else p
    L.sign(name, ((p.pos[0] + nxt.pos[0]) / 2 + dx, p.pos[1] + dy, -0.8), text, at=p)


def tower_walls(L, x0, y0, y1, half=3.3):
    """Two stone walls either side of a climb, behind the pieces."""
    h = y1 - y0
    for side, x in (('Left', x0 - half), ('Right', x0 + half)):
        L.extra_course.append({"name": f"Wall{side}", "transform": {
            "position": [r4(x), r4(y0 + h / 2), 1.0], "scale": [0.7, r4(h), 1.2]},
            "components": [{"type": "MeshFilter", "sharedMesh": "Cube"},
                           {"type": "MeshRenderer", "sharedMaterials": ["materials/tower_stone.material.json"]}]})


# the tower: a straight climb up a shaft; the camera rises with the ragdoll, locked to the
# shaft's middle.
def tower(sp=1.0):
    L = Level(0, 'dusk')
    c = chain(L)
    c.start('Blue1', 'blue_static', (1.3, 0), 110)
    steps(c, [('s', 70), ('h', 110, -60), ('s', 70), ('r', 110, 2.5 / sp, -90), ('s', 70), ('h', 110, -60),
              ('r', 70, 2.5 / sp, 90), ('s', 110), ('s', 70), ('r', 110, 2.5 / sp, -90), ('h', 70), ('s', 110),
              ('r', 70, 2.2 / sp, 90), ('s', 110), ('s', 70)], 110)
    end(c)
    tower_walls(L, 0.0, -2.0, L.finish[1] + 3)
    # Back far enough that the ragdoll swinging out on a rotator stays in a phone's narrow view,
    # and looking well above the head, where the climb goes (a landscape view is short).
    L.camera = dict(kind='tower', x=0.0, z=-17, above=4.5)
    return L


# milestones: a long course that wanders up and across; signs along the way pop as they are
# reached.
def milestones(sp=1.0):
    L = Level(0, 'meadow')
    c = chain(L)
    c.start('Red1', 'red_half', (-2.0, 0), 120, turn=-70)
    la = steps(c, [('s', 130), ('s', 40), ('h', 140), ('r', 50, 3.0 / sp, 90), ('s', 130),
                   ('s', 60), ('h', 120, -50), ('r', 60, 2.5 / sp, -90), ('s', 120), ('h', 50),
                   ('s', 140), ('r', 60, 2.5 / sp, 90), ('s', 120), ('s', 70), ('h', 120, -50), ('s', 60),
                   ('r', 120, 2.5 / sp, -90), ('s', 50), ('s', 130), ('s', 70), ('s', 110), ('s', 70)], 50)
    end(c)
    n = len(L.pieces)
    sign_beside(L, 'SignQuarter', L.pieces[n // 4], 'ONE QUARTER')
    sign_beside(L, 'SignHalf', L.pieces[n // 2], 'HALFWAY!')
    sign_beside(L, 'SignAlmost', L.pieces[(3 * n) // 4], 'ALMOST THERE!')
    return L


# sliders: pieces that ride up and down their tracks; hop on, ride it up, hop off at the top.
def sliders(sp=1.0):
    L = Level(0, 'lagoon')
    c = chain(L)
    c.start('Blue1', 'blue_rotator', (1.5, 0), launch=120, duration=3.0 / sp, rotation=90)
    steps(c, [('sl', 60, 90), ('s', 120), ('h', 60), ('r', 120, 2.5 / sp, -90), ('sl', 70, 90),
              ('s', 120), ('s', 60), ('h', 130, -60), ('r', 60, 2.5 / sp, 90), ('sl', 120, 90), ('s', 60),
              ('s', 110)], 120)
    end(c)
    first = piece(L, 'Red2')
    L.teach('RideText', (first.pos[0] + 1.9, first.pos[1] + 1.0, -0.8), 'RIDE IT UP!', first)
    return L


# dodge the minus gate: the finale flings the ragdoll past a "-100" gate that only low throws
# meet; the coins on the way lift the throw over it, to an x2 gate higher up.
def minus_gate(sp=1.0):
    L = Level(0, 'sunset')
    c = chain(L)
    c.start('Blue1', 'blue_half', (1.5, 0), 20, turn=100)
    steps(c, [('s', 60), ('s', 120), ('r', 60, 3.0 / sp, -90), ('h', 120), ('s', 60), ('s', 120),
              ('r', 60, 3.0 / sp, 90), ('s', 120), ('h', 60), ('s', 120), ('s', 60), ('r', 120, 2.8 / sp, -90),
              ('s', 60), ('h', 120), ('s', 60), ('s', 110)], 120)
    end(c)
    fx, fy = L.finish
    L.set_bonus((fx - 2.0, fy - 0.6), 'left', coins_per_step=3)
    finale_gates(L, 'left', 'MIN_100', 'MUL_2')
    return L


def finale_gates(L, side, minus, times):
    """A minus gate where the low throws of a finale pass (to the x2 to x4 steps) and a
    multiplying gate over it where the high ones pass (x6 and up): a throw lifted by the coins
    of the way flies over the minus gate, one short of them flies into it."""
    fx, fy = L.finish
    d = -1.0 if side == 'left' else 1.0
    L.gate((fx + d * 3.5, fy + 1.6), minus, negative=True)
    L.gate((fx + d * 4.0, fy + 4.0), times)


def turns(L, plan_a, plan_b, la_a, la_b, b_chain, a_chain, saws_at=(), saw_x=0.0):
    """Lays two ragdolls' courses turn by turn (the course lists them so)."""
    for k in range(max(len(plan_a), len(plan_b))):
        if k < len(plan_a):
            la_a = steps(a_chain, [plan_a[k]], la_a)
        if k < len(plan_b):
            la_b = steps(b_chain, [plan_b[k]], la_b)
        if k in saws_at:
            L.saw((saw_x, L.pieces[-1].pos[1] + 2.5), mount=0, **SAW_QUICK)


# two climbers side by side: each tap moves the one whose turn it is.
def tandem(sp=1.0):
    L = Level(0, 'meadow')
    a = chain(L)
    a.start('Red1', 'red_static', (-2.6, 0), 70)
    b = chain(L, 1.5)
    L.partner = b.last = L.piece('Blue1b', 'blue_static', (2.6, 0), 110)
    plan_a = [('s', 110), ('s', 70), ('h', 110), ('r', 70, 3.0 / sp, 90), ('s', 110), ('s', 70), ('h', 110),
              ('r', 70, 2.5 / sp, 90), ('s', 110), ('s', 60)]
    plan_b = [('s', 70), ('s', 110), ('r', 70, 3.0 / sp, -90), ('s', 110), ('h', 70), ('s', 110),
              ('r', 70, 2.5 / sp, -90), ('s', 110), ('s', 70), ('s', 110)]
    turns(L, plan_a, plan_b, 70, 110, b, a)
    end(a)
    L.camera = dict(kind='group', radius=2.0)
    return L


# sliding and turning pieces between saws.
def slides_and_saws(sp=1.0):
    L = Level(0, 'dusk')
    c = chain(L)
    c.start('Red1', 'red_rotator', (-1.5, 0), launch=60, duration=3.0 / sp, rotation=90)
    steps(c, [('s', 120), ('sl', 60, 90)], 60)
    saw_cross(L, c, 0.5, mount=90)
    steps(c, [('r', 120, 2.5 / sp, -90), ('s', 60)], 60)
    saw_cross(L, c, 0.5)
    steps(c, [('h', 120), ('s', 60), ('sl', 120, 90), ('s', 60)], 60)
    saw_cross(L, c, 0.5)
    steps(c, [('r', 120, 2.5 / sp, 90), ('s', 60), ('h', 120), ('s', 60)], 60)
    saw_cross(L, c, 0.5, mount=90)
    steps(c, [('s', 120), ('r', 60, 2.2 / sp, -90), ('s', 120), ('s', 60)], 60)
    end(c)
    return L


# swings over gaps: long arms carry the ragdoll across wide gaps; the view opens to show the
# far side before each swing.
def swings_over_gaps(sp=1.0):
    L = Level(0, 'lagoon')
    c = chain(L)
    c.start('Blue1', 'blue_rotator', (1.5, 0), launch=120, duration=3.0 / sp, rotation=-90, arm=1.6)
    steps(c, [('s', 60), ('a', 120, 3.0 / sp, 90, 1.8), ('s', 60), ('h', 120), ('a', 60, 3.0 / sp, -90, 2.0),
              ('s', 120), ('s', 60), ('a', 120, 2.5 / sp, 90, 1.8), ('s', 60), ('h', 120), ('s', 60),
              ('a', 120, 2.5 / sp, -90, 2.0), ('s', 60), ('r', 120, 2.5 / sp, 90), ('s', 60),
              ('a', 120, 2.5 / sp, 90, 1.8), ('s', 60), ('s', 110)], 120)
    end(c)
    L.camera = dict(kind='group', radius=2.0)
    arms = [p for p in L.pieces[1:] if 'arm' in p.kw]
    for k, arm in enumerate(arms):
        i = L.pieces.index(arm)
        before, after = L.pieces[i - 1], L.pieces[i + 1]
        L.markers.append((f"FarSide{k + 1}", after.pos))
        L.view(f"FarSide{k + 1}", before, after)
    return L


# a gem gamble: gems hang beside the saws; the taps that take them pass nearer the blades.
def gem_gamble(sp=1.0):
    L = Level(0, 'sunset')
    c = chain(L)
    c.start('Red1', 'red_static', (-1.5, 0), 60)
    steps(c, [('r', 120, 3.0 / sp, -90), ('s', 60), ('h', 120)], 60)
    saw_cross(L, c, 0.5)
    steps(c, [('s', 60), ('r', 120, 2.5 / sp, 90), ('s', 60), ('s', 120)], 120)
    saw_cross(L, c, 0.5, mount=90)
    steps(c, [('h', 60), ('s', 120), ('r', 60, 2.5 / sp, -90), ('s', 120)], 120)
    saw_cross(L, c, 0.5)
    steps(c, [('s', 60), ('h', 120), ('r', 60, 2.5 / sp, 90), ('s', 120)], 120)
    saw_cross(L, c, 0.5, mount=90)
    steps(c, [('s', 60), ('r', 120, 2.2 / sp, -90), ('s', 60), ('s', 120)], 120)
    saw_cross(L, c, 0.5)
    steps(c, [('h', 60), ('s', 120), ('r', 60, 2.2 / sp, 90), ('s', 120)], 120)
    end(c)
    L.gem_saws = True
    return L


# wait for it: slow giants, rotators that take their time; the prompt says to wait.
def wait_for_it(sp=1.0):
    L = Level(0, 'meadow')
    c = chain(L)
    c.start('Red1', 'red_rotator', (-1.0, 0), launch=60, lead=1.2, duration=4.5 / sp, rotation=90)
    slow = {'lead': 1.2}
    steps(c, [('s', 120), ('r', 60, 4.5 / sp, -90, slow), ('s', 120), ('h', 60),
              ('r', 120, 4.0 / sp, 90, slow), ('s', 60), ('s', 120), ('r', 60, 4.0 / sp, -90, slow),
              ('h', 120), ('s', 60), ('r', 120, 3.5 / sp, 90, slow), ('s', 60), ('s', 120),
              ('r', 60, 3.5 / sp, -90, slow), ('s', 120), ('h', 60), ('r', 120, 3.5 / sp, 90, slow),
              ('s', 60), ('s', 120), ('s', 70)], 60)
    end(c)
    L.gesture = "WAIT FOR THE ARROW, THEN TAP"
    return L


# fixed saws: blades that stay where they are, right beside the way; fly past them.
def fixed_saws(sp=1.0):
    L = Level(0, 'dusk')
    c = chain(L)
    c.start('Blue1', 'blue_static', (1.5, 0), 120)
    plan = [('s', 60), ('h', 120), ('r', 60, 3.0 / sp, 90, {'lead': 0.8}), ('s', 120), ('s', 60), ('h', 120),
            ('r', 60, 2.5 / sp, -90, {'lead': 0.8}), ('s', 120), ('s', 60), ('r', 120, 2.5 / sp, 90, {'lead': 0.8}),
            ('h', 60), ('s', 120), ('s', 60), ('r', 120, 2.5 / sp, -90, {'lead': 0.8}), ('s', 60), ('h', 120),
            ('s', 60), ('r', 120, 2.2 / sp, 90, {'lead': 0.8}), ('s', 60), ('s', 120), ('s', 70)]
    la = 120
    for k, st in enumerate(plan):
        b, _ = c.launch_body()
        la = steps(c, [st], la)
        if k % 3 == 1:
            t = L.pieces[-1].pos
            mid = ((b[0] + t[0]) / 2, (b[1] + t[1]) / 2)
            side = 1.0 if t[0] < b[0] else -1.0
            L.saw((mid[0] + side * 1.4, mid[1] + 1.0), fixed=True)
    end(c)
    # Over the first saw's hop, not the blade itself, which stands out to one side.
    first = L.saws[0]['pos']
    mid = (L.pieces[1].pos[0] + L.pieces[2].pos[0]) / 2
    L.teach('SawText', (mid, first[1] + 1.3, -0.8), 'MIND THE SAW!', L.pieces[3])
    return L


# a balloon festival: a long climb to a finale where a high throw flies past the "-200" gate
# into an x3 gate; balloons everywhere.
def balloon_festival(sp=1.0):
    L = Level(0, 'lagoon')
    c = chain(L)
    c.start('Red1', 'red_half', (-1.5, 0), -30, turn=100)
    lead = {'lead': 0.8}
    steps(c, [('s', 120), ('r', 60, 3.0 / sp, 90, lead), ('s', 120), ('h', 60), ('s', 120),
              ('r', 60, 2.5 / sp, -90, lead), ('s', 120), ('sl', 60, 90), ('r', 120, 2.5 / sp, 90, lead), ('s', 60),
              ('h', 120), ('s', 60), ('r', 120, 2.5 / sp, -90, lead), ('s', 60), ('s', 120), ('h', 60),
              ('r', 120, 2.2 / sp, 90, lead), ('s', 60), ('s', 120), ('s', 70)], 70)
    end(c)
    fx, fy = L.finish
    L.set_bonus((fx + 2.0, fy - 0.6), 'right', coins_per_step=3)
    finale_gates(L, 'right', 'MIN_200', 'MUL_3')
    festival_balloons(L, 2601, 32)
    return L


def festival_balloons(L, seed, count):
    rnd = random.Random(seed)
    colours = ['red', 'yellow', 'teal', 'violet']
    fy = L.finish[1]
    for k in range(count):
        y = rnd.uniform(L.lowest() + 2, fy + 6)
        x = rnd.choice([-1, 1]) * rnd.uniform(3.2, 6.0)
        L.balloons.append((x, y, round(rnd.uniform(1.12, 1.3), 3), colours[k % 4]))


# two climbers over saws: the turns again, with blades between the towers.
def tandem_saws(sp=1.0):
    L = Level(0, 'sunset')
    a = chain(L)
    a.start('Blue1', 'blue_static', (2.6, 0), 110)
    b = chain(L, 1.5)
    L.partner = b.last = L.piece('Red1b', 'red_static', (-2.6, 0), 70)
    lead = {'lead': 0.6}
    plan_a = [('s', 70), ('r', 110, 3.0 / sp, -90, lead), ('s', 70), ('h', 110), ('s', 70),
              ('r', 110, 2.5 / sp, 90, lead), ('s', 70), ('h', 110), ('s', 70), ('r', 110, 2.5 / sp, -90, lead),
              ('s', 70), ('s', 120)]
    plan_b = [('s', 110), ('s', 70), ('h', 110), ('r', 70, 3.0 / sp, 90, lead), ('s', 110), ('s', 70), ('h', 110),
              ('r', 70, 2.5 / sp, -90, lead), ('s', 110), ('s', 70), ('h', 110), ('s', 70)]
    turns(L, plan_a, plan_b, 110, 70, b, a, saws_at=(2, 5, 8))
    end(a)
    L.camera = dict(kind='group', radius=2.0)
    return L


# over the top: up one side, across the summit and down the other.
def over_the_top(sp=1.0):
    L = Level(0, 'meadow')
    c = chain(L)
    c.start('Blue1', 'blue_static', (1.5, 0), 110)
    lead = {'lead': 0.8}
    steps(c, [('s', 70), ('s', 110), ('r', 70, 3.0 / sp, 90, lead), ('h', 110), ('s', 70), ('s', 110),
              ('r', 70, 2.5 / sp, -90, lead), ('s', 110), ('h', 60), ('s', 30), ('s', 15), ('r', 10, 2.5 / sp, 90, lead),
              ('h', 15), ('s', 10), ('s', 15), ('r', 10, 2.5 / sp, -90, lead), ('s', 15), ('h', 30), ('s', 50),
              ('r', 70, 2.2 / sp, 90, lead), ('s', 110), ('s', 70), ('s', 110), ('s', 70)], 110)
    end(c)
    return L


# sliders over gaps: carriages carry the ragdoll across; the view opens to show where.
def slides_over_gaps(sp=1.0):
    L = Level(0, 'lagoon')
    c = chain(L)
    c.start('Red1', 'red_static', (-2.0, 0), 60)
    lead = {'lead': 0.6}
    steps(c, [('sl', 120, 0), ('s', 60), ('r', 120, 2.5 / sp, -90, lead), ('sl', 60, 180), ('s', 120), ('h', 60),
              ('a', 120, 2.5 / sp, 90, 1.8), ('s', 60), ('sl', 120, 90), ('s', 60), ('r', 120, 2.2 / sp, -90, lead),
              ('s', 60), ('h', 120), ('a', 60, 2.5 / sp, 90, 2.0), ('s', 120), ('s', 60), ('r', 120, 2.2 / sp, 90, lead),
              ('s', 60), ('s', 120), ('s', 70)], 60)
    end(c)
    L.camera = dict(kind='group', radius=2.0)
    movers = [p for p in L.pieces[1:] if 'slide' in p.kw or 'arm' in p.kw]
    for k, m in enumerate(movers):
        i = L.pieces.index(m)
        if i + 1 >= len(L.pieces):
            break
        after = L.pieces[i + 1]
        L.markers.append((f"FarSide{k + 1}", after.pos))
        L.view(f"FarSide{k + 1}", L.pieces[i - 1], after)
    return L


# the grand tour: all of it, signs at each stage, to a finale past a minus gate.
def grand_tour(sp=1.0):
    L = Level(0, 'dusk')
    c = chain(L)
    c.start('Blue1', 'blue_half', (1.5, 0), 200, turn=-80)
    lead = {'lead': 0.6}
    steps(c, [('s', 60), ('r', 120, 3.0 / sp, 90, lead), ('s', 60), ('h', 120)], 120)
    saw_cross(L, c, 0.5)
    steps(c, [('sl', 60, 90), ('s', 120), ('a', 60, 2.5 / sp, -90, 1.8), ('s', 120), ('h', 60)], 120)
    saw_cross(L, c, 0.5, mount=90)
    steps(c, [('r', 120, 2.5 / sp, 90, lead), ('s', 60), ('s', 120), ('sl', 60, 90), ('r', 120, 2.2 / sp, -90, lead),
              ('s', 60), ('h', 120), ('s', 60)], 60)
    saw_cross(L, c, 0.5)
    steps(c, [('a', 120, 2.2 / sp, 90, 1.8), ('s', 60), ('r', 120, 2.2 / sp, -90, lead), ('s', 60), ('s', 120),
              ('h', 60), ('s', 120), ('s', 60), ('s', 110)], 60)
    end(c)
    n = len(L.pieces)
    sign_beside(L, 'SignQuarter', L.pieces[n // 4], 'STAGE 2')
    sign_beside(L, 'SignHalf', L.pieces[n // 2], 'HALFWAY!')
    sign_beside(L, 'SignAlmost', L.pieces[(3 * n) // 4], 'LAST STAGE!')
    fx, fy = L.finish
    L.set_bonus((fx - 2.0, fy - 0.6), 'left', coins_per_step=3)
    finale_gates(L, 'left', 'MIN_100', 'MUL_3')
    festival_balloons(L, 3001, 24)
    return L


ALL = [first_hop, zigzag, half_turns, slow_rotator, two_rotators, turns_and_rotators, moving_saws,
       saws_and_rotators, race, long_swings, gems, bonus_finale, gated_finale, everything,
       swings_over_saws, tandem, swings_over_gaps, minus_gate, tower, balloon_festival,
       wait_for_it, slides_and_saws, milestones, sliders, over_the_top, fixed_saws, gem_gamble,
       grand_tour, tandem_saws, slides_over_gaps]
