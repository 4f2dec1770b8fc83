#!/usr/bin/env python3
"""Level generator: pieces, courses laid hop by hop, and the level template and record they
make (docs/levels.md)."""
import json, math, os, random

LIGHT = {
    'meadow': dict(ambientSkyColor='#eaf6ff', ambientGroundColor='#b9d8c4', fogColor='#cdeaff'),
    'lagoon': dict(ambientSkyColor='#effffd', ambientGroundColor='#b5dcd6', fogColor='#d4f5f1'),
    'sunset': dict(ambientSkyColor='#fff0e6', ambientGroundColor='#e8c0b8', fogColor='#ffe0cf'),
    'dusk': dict(ambientSkyColor='#f3f1ff', ambientGroundColor='#c4bde6', fogColor='#e0dcff'),
}

REST = 1.3
# How far below the lowest piece the catcher's centre lies: near enough that a missed hop ends
# on it, seen, before the flight's time limit strikes in the air.
CATCHER_DEPTH = 6.0


def r4(v):
    v = round(v, 4)
    return 0 if v == 0 else v


def quad(name, pos, scale, mat, shadows=False):
    return {"name": name, "transform": {"position": pos, "scale": scale},
            "components": [{"type": "MeshFilter", "sharedMesh": "Quad"},
                           {"type": "MeshRenderer", "sharedMaterials": [mat], "castShadows": shadows}]}


def stem(name, x, y, thick=0.22):
    return {"name": name, "transform": {"position": [r4(x), r4(y), 0.9], "rotation": [90, 0, 0],
                                        "scale": [thick, 0.5, thick]},
            "components": [{"type": "MeshFilter", "sharedMesh": "Cylinder"},
                           {"type": "MeshRenderer", "sharedMaterials": ["materials/stem.material.json"]}]}


def surface_point(colour, angle):
    """The connector point on a piece's surface in direction `angle` (degrees, local)."""
    a = math.radians(angle)
    c, s = math.cos(a), math.sin(a)
    if colour == 'red':
        t = 0.7 / max(abs(c), abs(s))
        t = min(t, 0.86)  # near the corners, sit a little inside the box's corner
        return (t * c, t * s)
    return (0.75 * c, 0.75 * s)


# The Stickable component of each kind of piece, by which a level overrides its fields.
STICKABLE = {'static': 'StaticStickable', 'rotator': 'Rotator', 'half': 'Rotator180'}
SLIDE = 5.62  # how far a slider's carriage travels (MovingSaw's slide)
SLIDER_REST, SLIDER_TIME = 1.0, 2.5  # a slider's rest and travel, seconds: a 9 s round trip


def call(target, component, method, arg=None, object_arg=False):
    """An event call; `target` (and `arg` when `object_arg`) is a path inside the level, without
    the level's own name, which is put in front when the level is written."""
    c = {"target": target, "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    if object_arg:
        c["objectArg"] = True
    return c


def level_call(c, level_name):
    o = dict(c, target=f"{level_name}/{c['target']}")
    if o.pop("objectArg", False):
        o["arg"] = f"{level_name}/{o['arg']}"
    return o


class Piece:
    def __init__(self, name, kind, pos, angle, **kw):
        self.name, self.kind, self.pos, self.angle = name, kind, pos, angle
        self.colour = 'red' if kind.startswith('red') else 'blue'
        # duration, rotation (rotators), turn (half), rot (initial z rotation), arm (long arm),
        # slide (the slider's travel direction, degrees: 90 up), on_stick (event calls)
        self.kw = kw
        self.on_stick = []
        self.path = None  # below the course, set when the level is built

    def base_kind(self):
        return self.kind.split('_', 1)[1]

    def slide_vec(self):
        if 'slide' not in self.kw:
            return (0.0, 0.0)
        a = math.radians(self.kw['slide'])
        return (SLIDE * math.cos(a), SLIDE * math.sin(a))

    def launch_pos(self):
        """Where the piece stands when the player leaves it: a slider at the far end."""
        v = self.slide_vec()
        return (self.pos[0] + v[0], self.pos[1] + v[1])

    def conn(self):
        if 'arm' in self.kw:
            a = u(self.angle)
            return (self.kw['arm'] * a[0], self.kw['arm'] * a[1])
        return surface_point(self.colour, self.angle)

    def json(self, level_name=None):
        px, py = self.conn()
        rot = self.kw.get('rot', 0)
        slider = 'slide' in self.kw
        pos = [0, 0, 0] if slider else [r4(self.pos[0]), r4(self.pos[1]), 0]
        if slider:
            rot = r4(rot - (self.kw['slide'] - 90 + 180))  # the carriage is turned with the track
        o = {"prefab": f"prefabs/pieces/{self.kind}.prefab.json", "name": self.name,
             "transform": {"position": pos, "rotation": [0, 0, rot]},
             "overrides": {"Connectors/Point0": {"transform": {"position": [r4(px), r4(py), 0],
                                                                "rotation": [0, 0, self.angle]}}}}
        comp = None
        if self.kind.endswith('rotator'):
            comp = {"Rotator": {"duration": self.kw.get('duration', 3.0), "rotation": self.kw.get('rotation', -90)}}
        elif self.kind.endswith('half'):
            comp = {"Rotator180": {"rotation": self.kw.get('turn', 180), "duration": self.kw.get('duration', 0.6)}}
        if self.on_stick:
            comp = comp or {}
            calls = [level_call(c, level_name) for c in self.on_stick]
            comp.setdefault(STICKABLE[self.base_kind()], {})["onFirstStick"] = calls
        if comp:
            o["overrides"][""] = {"components": comp}
        # the hub's pointer shows where the connector is
        if self.kind.endswith('rotator'):
            o["overrides"]["Mark"] = {"transform": {"rotation": [0, 0, r4(self.angle - 90)]}}
        elif self.kind.endswith('half'):
            o["overrides"]["Mark"] = {"transform": {"rotation": [0, 0, r4(self.angle)]}}
        if 'arm' in self.kw:
            R = self.kw['arm']
            inner = 0.55
            mid = (inner + R) / 2
            a = u(self.angle)
            pad = "materials/piece_red.material.json" if self.colour == 'red' else "materials/piece_blue.material.json"
            o["children"] = [
                {"name": "Arm", "transform": {"position": [r4(mid * a[0]), r4(mid * a[1]), 0.55],
                                              "rotation": [0, 0, self.angle], "scale": [r4(R - inner), 0.24, 0.5]},
                 "components": [{"type": "MeshFilter", "sharedMesh": "Cube"},
                                {"type": "MeshRenderer", "sharedMaterials": ["materials/piece_white.material.json"]}]},
                {"name": "Pad", "transform": {"position": [r4((R - 0.12) * a[0]), r4((R - 0.12) * a[1]), 0],
                                              "rotation": [0, 0, self.angle], "scale": [0.24, 1.1, 1.4]},
                 "components": [{"type": "MeshFilter", "sharedMesh": "Cube"},
                                {"type": "MeshRenderer", "sharedMaterials": [pad]}]}]
        return o

    def slider_json(self, level_name):
        """A slider: a track turned along the slide, and a carriage riding it with the piece."""
        return {"name": f"Slide{self.name}", "transform": {"position": [r4(self.pos[0]), r4(self.pos[1]), 0],
                                                          "rotation": [0, 0, r4(self.kw['slide'] - 90 + 180)]},
                "children": [{"prefab": "prefabs/pieces/slide_track.prefab.json", "name": "Track"},
                             {"name": "Carriage", "components": [
                                 dict({"type": "MovingSaw", "loop": True, "slideTime": self.kw.get('slide_time', SLIDER_TIME),
                                       "restTime": self.kw.get('slide_rest', SLIDER_REST)},
                                      **({"delay": self.kw['slide_delay']} if self.kw.get('slide_delay') else {}))],
                              "children": [self.json(level_name)]}]}

    def rest(self, inset=0.0):
        """Body pose when hanging here at the level's start (before any turning)."""
        rot = self.kw.get('rot', 0)
        px, py = self.conn()
        a = math.radians(rot)
        wx = self.pos[0] + px * math.cos(a) - py * math.sin(a)
        wy = self.pos[1] + px * math.sin(a) + py * math.cos(a)
        ang = self.angle + rot
        n = math.radians(ang)
        bx, by = wx + (REST - inset) * math.cos(n), wy + (REST - inset) * math.sin(n)
        body_rot = ang if self.colour == 'red' else ang - 180
        return bx, by, body_rot


class Level:
    # Tuned placements for the level being built (set by the builder around a layout call).
    arrivals = {}
    offs = {}
    finish_push = None

    def __init__(self, number, colorset, backdrop_y=None):
        self.number, self.cs = number, colorset
        self.arrivals = dict(Level.arrivals)
        self.offs = dict(Level.offs)
        self.name = f"Level{number:02d}"
        self.pieces, self.saws, self.extra_course, self.coins, self.gems = [], [], [], [], []
        self.finish = None
        self.bonus = None
        self.gates = []
        self.race = None
        self.tutorial = False
        self.texts = []
        self.backdrop_y = backdrop_y
        self.seed = number * 7919
        self.catcher_x = None
        self.start_inset = 0.05
        self.signs = []       # floating texts at milestones
        self.camera = None    # a camera of the level's own: tower or group
        self.gesture = None   # a touch prompt at the start
        self.partner = None   # the first piece of a second ragdoll, which takes turns
        self.balloons = []    # (x, y, z, colour) drawn by one prop drawer per colour
        self.markers = []     # empty objects a camera group frames

    def piece(self, *a, **kw):
        p = Piece(*a, **kw)
        self.pieces.append(p)
        return p

    def saw(self, pos, mount=0, loop=True, fixed=False, track=True, rot=0, **kw):
        """A saw whose top rest is at `pos`; it slides 5.62 along the mount's -Y (mount 0:
        down, 90: right, -90: left, 180: up)."""
        self.saws.append(dict(pos=pos, rot=rot, mount=mount, loop=loop, fixed=fixed, track=track, kw=kw))

    def saw_path(self, s):
        x, y = s['pos']
        if s['fixed']:
            return (x, y), (x, y)
        a = math.radians(s['mount'])
        return (x, y), (x + 5.62 * math.sin(a), y - 5.62 * math.cos(a))

    def set_finish(self, pos):
        self.finish = pos

    def sign(self, name, pos, text, at=None):
        """A floating text at `pos`; when `at` (a piece) is first stuck to, it pops and chimes."""
        self.signs.append(dict(name=name, pos=pos, text=text))
        if at is not None:
            at.on_stick += [call(name, "Animator", "SetTrigger", "pop"), call(name, "SoundCue", "Play")]

    def teach(self, name, pos, text, piece, before=None):
        """A pulsing text beside a piece seen for the first time; it goes still once the player
        holds the piece."""
        self.texts.append(dict(name=name, pos=pos, text=text))
        piece.on_stick.append(call(name, "TextController", "StopPulse"))

    def set_bonus(self, pos, side='right', coins_per_step=3, overrides=None):
        self.bonus = dict(pos=pos, side=side, cps=coins_per_step, ov=overrides or {})

    def gate(self, pos, value='MUL_2', negative=False):
        self.gates.append(dict(pos=pos, value=value, negative=negative))

    def set_race(self, kind, pos, scenery_z=None):
        if scenery_z is None:
            scenery_z = {'race_short': 11.5, 'race_tall': 13.5, 'race_high': 15.7}[kind]
        self.race = dict(kind=kind, pos=pos, scenery_z=scenery_z)

    def coin(self, x, y):
        self.coins.append((x, y))

    def coin_arc(self, a, b, n, bow=0.6, skip_ends=True):
        """n coins on a bowed line from a to b (bow to the left of a->b, in units)."""
        (ax, ay), (bx, by) = a, b
        dx, dy = bx - ax, by - ay
        L = math.hypot(dx, dy)
        nx, ny = -dy / L, dx / L
        for i in range(n):
            t = (i + 1) / (n + 1)
            h = 4 * t * (1 - t) * bow
            self.coins.append((ax + dx * t + nx * h, ay + dy * t + ny * h))

    def gem(self, x, y):
        self.gems.append((x, y))

    # --------------------------------------------------------------------------------------
    def lowest(self):
        return min(p.pos[1] for p in self.pieces)

    def top(self):
        ys = [p.pos[1] for p in self.pieces] + [self.finish[1]]
        if self.bonus:
            ys.append(self.bonus['pos'][1] + 5)
        return max(ys)

    def scenery(self):
        rnd = random.Random(self.seed)
        cs = self.cs
        if self.race:
            sz = self.race['scenery_z']
            f = (15.3 + sz) / 15.3
            bx, by, br = self.pieces[0].rest()
            hx = bx - 0.62 * math.sin(math.radians(br))
            hy = by + 0.62 * math.cos(math.radians(br))
            cam = (hx, hy + 2.5)
            tx, ty = (1 - f) * cam[0], (1 - f) * cam[1]
            st = {"position": [round(tx, 3), round(ty, 3), sz], "scale": [round(f, 3), round(f, 3), 1]}
        else:
            f, tx, ty, st = 1.0, 0.0, 0.0, None
        low = self.lowest()
        bottom_w = min(-10.0, low - 10.0)
        top_w = max(23.0, self.top() + 16.6)
        bottom = (bottom_w - ty) / f
        top = (top_w - ty) / f
        if self.race:
            bottom = min(bottom, -13.0)
        step = (top - bottom) / 15.0
        kids = []
        mid = (bottom + top) / 2
        # The wall is 90 wide about x = 0; a course that travels further sideways (over the top)
        # has it about its own middle, or its far end looks past the wall's edge.
        xs = [p.pos[0] for p in self.pieces] + [self.finish[0]]
        cx = r4((min(xs) + max(xs)) / 2) if max(abs(x) for x in xs) > 30 else 0
        kids.append(quad("Backdrop", [cx, r4(mid), 1.4], [90, r4(top - bottom + 32), 1],
                         f"materials/{cs}_wall.material.json"))
        for i in range(16):
            kids.append(quad(f"Band{i}", [cx, r4(bottom + step * i), 1.38], [90, r4(step + 0.01), 1],
                             f"materials/{cs}_band{i}.material.json"))
        by = self.backdrop_y
        if by is None:
            by = (low - 0.03 - ty) / f
        kids.append({"prefab": f"prefabs/backdrops/{cs}.prefab.json", "name": f"Backdrop{cs.capitalize()}",
                     "transform": {"position": [cx, r4(by), 0]}})
        y = (low - ty) / f - 1.0
        i = 0
        while y < top - 8:
            s = rnd.uniform(0.8, 1.5)
            kids.append({"name": f"Cloud{i}", "transform": {"position": [r4(rnd.uniform(-6, 6)), r4(y), 1.35],
                                                            "scale": [r4(s), r4(s * 0.77), 0.06]},
                         "components": [{"type": "MeshFilter", "sharedMesh": "meshes/cloud.mesh.json"},
                                        {"type": "MeshRenderer",
                                         "sharedMaterials": [f"materials/{cs}_cloud.material.json"],
                                         "castShadows": False}]})
            y += rnd.uniform(3.4, 4.8)
            i += 1
        by_colour = {}
        for (x, y, z, colour) in self.balloons:
            by_colour.setdefault(colour, []).append((x, y, z))
        for colour, spots in by_colour.items():
            kids.append({"name": f"Balloons{colour.capitalize()}",
                         "components": [{"type": "PropDrawer", "prefab": "prefabs/props/balloon.prefab.json",
                                         "meshFilter": "prefabs/props/balloon.prefab.json",
                                         "meshMaterial": f"materials/props/balloon_{colour}.material.json"}],
                         "children": [{"name": f"Balloon{i}", "transform": {
                             "position": [r4((x - tx) / f), r4((y - ty) / f), z],
                             "rotation": [0, 0, r4(rnd.uniform(-8, 8))]}}
                                      for i, (x, y, z) in enumerate(spots)]})
        # Nothing of the scenery moves: it is drawn as a few merged meshes.
        batch = [{"type": "StaticBatch"}]
        o = {"name": "Scenery", "components": batch, "children": kids}
        if st:
            o = {"name": "Scenery", "transform": st, "components": batch, "children": kids}
        return o

    def course(self):
        kids = []
        for i, p in enumerate(self.pieces):
            if 'slide' in p.kw:
                kids.append(p.slider_json(self.name))
                continue
            kids.append(p.json(self.name))
            kids.append(stem(f"Stem{i + 1}", p.pos[0], p.pos[1]))
        for j, s in enumerate(self.saws):
            x, y = s['pos']
            if s['fixed']:
                kids.append({"prefab": "prefabs/pieces/saw_fixed.prefab.json", "name": f"Saw{j}",
                             "transform": {"position": [r4(x), r4(y), 0], "rotation": [0, 0, s['rot']]}})
                continue
            parts = []
            at = [0, 0, 0] if s['mount'] else [r4(x), r4(y), 0]
            if s['track']:
                parts.append({"prefab": "prefabs/pieces/saw_track.prefab.json", "name": f"SawTrack{j}",
                              "transform": {"position": at}})
            o = {"prefab": "prefabs/pieces/saw.prefab.json", "name": f"Saw{j}",
                 "transform": {"position": at}}
            if not s['loop'] or s['kw']:
                comp = {"loop": s['loop']}
                comp.update(s['kw'])
                o["overrides"] = {"": {"components": {"MovingSaw": comp}}}
            parts.append(o)
            if s['mount']:
                kids.append({"name": f"SawMount{j}", "transform": {"position": [r4(x), r4(y), 0],
                                                                 "rotation": [0, 0, s['mount']]},
                             "children": parts})
            else:
                kids.extend(parts)
        fx, fy = self.finish
        kids.append({"prefab": "prefabs/pieces/finish.prefab.json", "name": "Finish",
                     "transform": {"position": [r4(fx), r4(fy), 0]}})
        kids.append(stem("FinishStem", fx, fy - 0.55, 0.3))
        if self.bonus:
            b = self.bonus
            side = b['side']
            o = {"prefab": f"prefabs/bonus/bonus_stairs_{side}.prefab.json", "name": "BonusStairs",
                 "transform": {"position": [r4(b['pos'][0]), r4(b['pos'][1]), 0]},
                 "overrides": {"": {"components": {"BonusLauncher": {"coinsPerStep": b['cps']}}}}}
            o["overrides"].update(b['ov'])
            kids.append(o)
        for k, g in enumerate(self.gates):
            pref = "gate_negative" if g['negative'] else "gate"
            o = {"prefab": f"prefabs/bonus/{pref}.prefab.json", "name": f"Gate{k}",
                 "transform": {"position": [r4(g['pos'][0]), r4(g['pos'][1]), 0]}}
            if g['value'] != ('MIN_100' if g['negative'] else 'MUL_2'):
                o["overrides"] = {"": {"components": {"Multiplier": {"value": g['value']}}}}
            kids.append(o)
        kids.extend(self.extra_course)
        return {"name": "Course", "children": kids}

    def build(self):
        root = {"name": self.name, "components": [dict(type="SceneLighting", ambientSkyColor=LIGHT[self.cs]['ambientSkyColor'],
                                                       ambientGroundColor=LIGHT[self.cs]['ambientGroundColor'],
                                                       ambientIntensity=1.0, fog=True, fogMode="Linear",
                                                       fogColor=LIGHT[self.cs]['fogColor'], fogStartDistance=30,
                                                       fogEndDistance=90)]}
        kids = [self.scenery(), self.course()]
        if self.race:
            kids.append({"prefab": f"prefabs/runners/{self.race['kind']}.prefab.json", "name": "Race",
                         "transform": {"position": list(self.race['pos'])}})
        bx, by, br = self.pieces[0].rest(inset=self.start_inset)
        kids.append({"prefab": "prefabs/player/ragdoll.prefab.json", "name": "Ragdoll",
                     "transform": {"position": [r4(bx), r4(by), 0], "rotation": [0, 0, r4(br)]}})
        xs = [p.pos[0] for p in self.pieces] + [self.finish[0]]
        cx = self.catcher_x if self.catcher_x is not None else (min(xs) + max(xs)) / 2
        kids.append({"prefab": "prefabs/pieces/catcher.prefab.json", "name": "ObjectCatcher",
                     "transform": {"position": [r4(cx), r4(self.lowest() - CATCHER_DEPTH), 0]}})
        coins = []
        for i, (x, y) in enumerate(self.coins):
            coins.append({"prefab": "prefabs/collectibles/coin.prefab.json", "name": f"Coin{i + 1}",
                          "transform": {"position": [r4(x), r4(y), 0], "rotation": [0, (i * 47) % 180, 0]}})
        for i, (x, y) in enumerate(self.gems):
            coins.append({"prefab": "prefabs/collectibles/gem.prefab.json", "name": f"Gem{i + 1}",
                          "transform": {"position": [r4(x), r4(y), 0]}})
        kids.append({"name": "Coins", "children": coins})
        if self.tutorial:
            pts = [f"{self.name}/Course/{p.name}" for p in self.pieces[1:]] + [f"{self.name}/Course/Finish"]
            kids.append({"name": "Tutorial", "components": [{"type": "TutorialPoints", "points": pts}]})
        for t in self.texts:
            o = {"prefab": "prefabs/tutorial/pulse_text.prefab.json", "name": t.get('name', 'TapText'),
                 "transform": {"position": list(t['pos'])}}
            if 'text' in t:
                o["overrides"] = {"": {"components": {"Text3D": {"text": t['text']}}}}
            kids.append(o)
        for t in self.signs:
            kids.append({"prefab": "prefabs/ui/floating_text.prefab.json", "name": t['name'],
                         "transform": {"position": [r4(v) for v in t['pos']]},
                         "overrides": {"": {"components": {"Text3D": {"text": t['text']}}}}})
        for name, pos in self.markers:
            kids.append({"name": name, "transform": {"position": [r4(pos[0]), r4(pos[1]), 0]}})
        if self.partner is not None:
            kids.extend(self.partner_json())
        if self.camera:
            kids.extend(self.camera_json())
        if self.gesture:
            kids.append({"prefab": "prefabs/tutorial/touch_prompt.prefab.json", "name": "TouchPrompt",
                         "overrides": {"Prompt/Text": {"components": {"Text": {"text": self.gesture}}}}})
        root["children"] = kids
        return {"root": root}

    def head_at_start(self, piece=None):
        bx, by, br = (piece or self.pieces[0]).rest(inset=self.start_inset)
        return (bx - 0.62 * math.sin(math.radians(br)), by + 0.62 * math.cos(math.radians(br)))

    def partner_json(self):
        """A second ragdoll on its own start piece; the two take turns, the first one first."""
        bx, by, br = self.partner.rest(inset=self.start_inset)
        return [{"prefab": "prefabs/player/ragdoll.prefab.json", "name": "Ragdoll2",
                 "transform": {"position": [r4(bx), r4(by), 0], "rotation": [0, 0, r4(br)]},
                 "overrides": {"Body/Mesh": {"components": {"MeshRenderer": {
                     "sharedMaterials": ["materials/shirt_partner.material.json"]}}}}},
                {"name": "Turns", "components": [{"type": "TurnController", "players": [
                    f"{self.name}/Ragdoll/Body", f"{self.name}/Ragdoll2/Body"]}]}]

    def camera_json(self):
        """The level's own camera, above the main one: a tower camera that climbs straight up
        with the ragdoll, or a group camera that frames the ragdoll and what the level adds."""
        c = self.camera
        hx, hy = self.head_at_start()
        head = f"{self.name}/Ragdoll/Head"
        if c['kind'] == 'tower':
            x = c['x']
            # How far above the head the camera looks: a climb's next piece is above it.
            z = c.get('z', -14)
            return [{"name": "TowerCamera", "transform": {"position": [r4(x), r4(hy + c.get('above', 2.5)), z]},
                     "components": [{"type": "VirtualCamera", "priority": 20, "fieldOfView": 50, "fitAspect": 0.5625},
                                    {"type": "FollowCamera", "player": head, "smoothness": c.get('smoothness', 0.06)},
                                    {"type": "CameraAxisLock", "m_XPosition": r4(x), "m_ZPosition": z,
                                     "lockX": True, "lockZ": True},
                                    {"type": "ImpulseListener"}]}]
        members = [{"target": head, "weight": 1, "radius": c.get('radius', 2.0)}]
        if self.partner is not None:
            # Two climbers in turns: the view holds both, the one waiting too.
            members.append({"target": f"{self.name}/Ragdoll2/Head", "weight": 1, "radius": c.get('radius', 2.0)})
        return [{"name": "ViewGroup", "transform": {"position": [r4(hx), r4(hy), 0]},
                 "components": [{"type": "TargetGroup", "members": members},
                                {"type": "CameraGroupController"}]},
                {"name": "GroupCamera", "transform": {"position": [r4(hx), r4(hy + 2.5), -14]},
                 "components": [{"type": "VirtualCamera", "priority": 20, "fieldOfView": 50, "fitAspect": 0.5625,
                                 "follow": f"{self.name}/ViewGroup"},
                                {"type": "FollowBody", "followOffset": [0, 2.5, -14], "damping": [0.6, 0.8, 0.9],
                                 "frameGroup": True},
                                {"type": "ImpulseListener"}]}]

    def view(self, marker, piece_in, piece_out):
        """The group camera takes `marker` in (fading in) when `piece_in` is first stuck to and
        lets it go (fading out) at `piece_out`."""
        piece_in.on_stick.append(call("ViewGroup", "CameraGroupController", "AddMember", marker, True))
        piece_out.on_stick.append(call("ViewGroup", "CameraGroupController", "RemoveMember", marker, True))

    def write(self, assets, file_number=None):
        n = file_number or self.number
        with open(os.path.join(assets, f"prefabs/levels/level{n:02d}.prefab.json"), 'w') as f:
            json.dump(self.build(), f, indent=1)
            f.write('\n')
        with open(os.path.join(assets, f"levels/level{n:02d}.json"), 'w') as f:
            json.dump({"colorSet": f"colorsets/{self.cs}.json",
                       "levelPrefab": f"prefabs/levels/level{n:02d}.prefab.json"}, f, indent=1)
            f.write('\n')


def set_level_list(assets, numbers):
    path = os.path.join(assets, "scenes/Main.scene.json")
    text = open(path).read()
    start = text.index('"levelData": [')
    end = text.index(']', start)
    indent = ' ' * 12
    body = ',\n'.join(f'{indent}"levels/level{n:02d}.json"' for n in numbers)
    text = text[:start] + '"levelData": [\n' + body + '\n' + ' ' * 10 + text[end:]
    open(path, 'w').write(text)


def u(deg):
    a = math.radians(deg)
    return (math.cos(a), math.sin(a))


def radius(colour, alpha):
    px, py = surface_point(colour, alpha)
    return math.hypot(px, py)


def body_at(centre, colour, alpha, phi=0.0, arm=None):
    """Where the body hangs on a piece at `centre` whose connector points at `alpha` (piece
    frame), with the piece turned by `phi`."""
    r = (arm if arm else radius(colour, alpha)) + REST
    d = u(alpha + phi)
    return (centre[0] + r * d[0], centre[1] + r * d[1])


def aim(body, launch, d=2.8, below=25.0):
    """The centre of a piece that a launch at `launch` degrees from `body` reaches: `d` ahead,
    `below` degrees towards the ground."""
    c = math.cos(math.radians(launch))
    ang = launch - below if c >= 0 else launch + below
    v = u(ang)
    return (body[0] + d * v[0], body[1] + d * v[1])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1])


def slider_leave(arrive, settle, rest=None, travel=None):
    """When a player who lands on a slider at `arrive` can leave it from the far end. The
    carriage (MovingSaw with loop) rests, travels, rests twice as long at the far end, comes
    back and rests twice as long at the near end: far-end rests begin at rest + travel and come
    round every 4 rest + 2 travel seconds."""
    rest = SLIDER_REST if rest is None else rest
    travel = SLIDER_TIME if travel is None else travel
    cycle, first = 4 * rest + 2 * travel, rest + travel
    t = arrive + settle
    k = max(0, math.ceil((t - first - 2 * rest) / cycle))
    far = first + k * cycle
    return max(t, far) + 0.3


class Chain:
    """Lays a course hop by hop: each piece is placed relative to where the body leaves the
    previous one (at the launch angle given). Rotators get their starting angle from a rough
    timeline, so that their window opens `lead` seconds after the player has settled."""
    FLIGHT = 0.3
    SETTLE = 1.0

    def __init__(self, L, first_tap=1.0):
        self.L = L
        self.last = None
        self.t = 0.0          # estimated time of the next tap from the last piece
        self.first_tap = first_tap
        # measured landing times by piece name, and offsets by piece name (from a builder)
        self.arrivals = getattr(L, 'arrivals', {})
        self.offs = getattr(L, 'offs', {})

    def _phase(self, kind, launch, arrive, lead, kw):
        if not kind.endswith('rotator'):
            return None
        w = kw.get('rotation', -90) / kw.get('duration', 3.0)
        t_tap = arrive + self.SETTLE + lead
        return launch - w * t_tap, t_tap

    def start(self, name, kind, pos, angle=None, launch=None, lead=0.3, **kw):
        if angle is None:
            a0, self.t = self._phase(kind, launch, -self.SETTLE + self.first_tap - lead, lead, kw)
            angle = a0
        else:
            self.t = self.first_tap
        self.last = self.L.piece(name, kind, pos, angle, **kw)
        self.last.launch = launch
        return self.last

    def launch_body(self, launch=None):
        p = self.last
        if launch is None:
            launch = getattr(p, 'launch', None)
        if launch is None:
            launch = p.angle + p.kw.get('rot', 0)
            if p.kind.endswith('half'):
                # a half-turn piece turns its connector to `turn` (absolute)
                launch = p.angle + p.kw.get('turn', 180)
        return body_at(p.launch_pos(), p.colour, p.angle, launch - p.angle, p.kw.get('arm')), launch

    def hop(self, name, kind, off, angle=None, launch=None, lead=0.3, **kw):
        """off: (dx, dy) from the body at the previous piece's launch; `launch` is the angle
        this piece is left at (rotators), `angle` its connector's starting angle (rotators:
        worked out from the timeline when not given)."""
        b, _ = self.launch_body()
        off = self.offs.get(name, off)
        pos = (b[0] + off[0], b[1] + off[1])
        arrive = self.arrivals.get(name, self.t + self.FLIGHT)
        if angle is None:
            angle, t_tap = self._phase(kind, launch, arrive, lead, kw)
        else:
            t_tap = arrive + self.SETTLE + 0.2
        if 'slide' in kw:
            rest = kw.get('slide_rest', SLIDER_REST)
            travel = kw.get('slide_time', SLIDER_TIME)
            if kw.get('phased'):
                # The carriage waits at the near end for the player and sets off `lead` after
                # the player has settled; the player leaves from the far end.
                go = arrive + self.SETTLE + lead
                kw['slide_delay'] = r4(max(0.0, go - rest))
                t_tap = max(go, rest) + travel + 0.3
            else:
                t_tap = slider_leave(arrive, self.SETTLE, rest, travel)
        self.t = t_tap
        self.last = self.L.piece(name, kind, pos, angle, **kw)
        self.last.launch = launch
        return self.last

    def finish(self, off, launch=None):
        b, _ = self.launch_body(launch)
        self.L.set_finish((b[0] + off[0], b[1] + off[1]))

    def tap_time(self):
        return self.t


_TABLE = [(10, (2.2, -0.8)), (20, (2.3, -0.3)), (30, (2.4, 0.1)), (40, (2.5, 0.5)), (50, (2.3, 1.0)),
          (60, (2.0, 1.5)), (70, (1.9, 1.7)), (75, (1.8, 1.8)), (80, (1.4, 2.1)), (88, (1.0, 2.3))]


def std_off(th, scale=1.0):
    """A robust offset (body to the next piece's centre) for a launch at `th` degrees."""
    th = ((th + 180) % 360) - 180
    mirror = abs(th) > 90
    t = 180 - th if mirror and th > 0 else (-180 - th if mirror else th)
    t = max(_TABLE[0][0], min(_TABLE[-1][0], t))
    for (a0, o0), (a1, o1) in zip(_TABLE, _TABLE[1:]):
        if a0 <= t <= a1:
            k = (t - a0) / (a1 - a0)
            dx, dy = o0[0] + k * (o1[0] - o0[0]), o0[1] + k * (o1[1] - o0[1])
            break
    if mirror:
        dx = -dx
    return (dx * scale, dy * scale)


def seg_dist(p, a, b):
    ax, ay = a; bx, by = b; px, py = p
    vx, vy = bx - ax, by - ay
    L2 = vx * vx + vy * vy
    k = 0 if L2 == 0 else max(0, min(1, ((px - ax) * vx + (py - ay) * vy) / L2))
    return math.hypot(px - ax - k * vx, py - ay - k * vy)
