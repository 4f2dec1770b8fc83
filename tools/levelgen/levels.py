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


ALL = [first_hop, zigzag, half_turns, slow_rotator, two_rotators, turns_and_rotators, moving_saws,
       saws_and_rotators, race, long_swings, gems, bonus_finale, gated_finale, everything,
       swings_over_saws]
