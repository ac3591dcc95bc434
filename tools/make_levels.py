#!/usr/bin/env python3
"""Writes the game's levels (content/levels/Level_<n>.prefab.json), the animation clips and
controllers of their moving obstacles and bars (content/levels/anim), the level materials
(content/levels/materials) and the level list of the game scene's ScenePrefabManager
(content/scenes/Game.scene.json). A level is a sequence of sections laid out along +z; see
docs/levels.md. Standard library only; run it again after changing a level and commit what it writes."""
import glob, json, math, os, re

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")


def write(path, obj, indent=None):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        if indent is None:
            f.write(compact(obj) + "\n")
        else:
            f.write(json.dumps(obj, indent=indent) + "\n")


def compact(obj, depth=0):
    """One object per line for the level trees: readable diffs without a thousand-line file."""
    if isinstance(obj, dict) and ("children" in obj or "root" in obj):
        pad = "  " * (depth + 1)
        parts = []
        for key, value in obj.items():
            if key == "children" and value:
                inner = (",\n" + pad + "  ").join(compact(c, depth + 2) for c in value)
                parts.append(f'"children": [\n{pad}  {inner}]')
            elif key == "root":
                parts.append(f'"root": {compact(value, depth + 1)}')
            else:
                parts.append(json.dumps(key) + ": " + json.dumps(value, separators=(", ", ": ")))
        return "{" + (",\n" + pad).join(parts) + "}"
    return json.dumps(obj, separators=(", ", ": "))


def r(v):
    return round(v, 3)


# ---- materials ----
SHARED = {
    "Obstacle": "#E8452C", "ObstacleDark": "#5A1E18", "Metal": "#8A8F98", "JumpPad": "#3CCF6E",
    "HangBar": "#FFC928", "SpeedZone": "#35A7FF", "SlideZone": "#B56CFF", "Finish": "#FFFFFF",
    "FinishDark": "#222222", "Checkpoint": "#7CF0D8", "Platform": "#F5A623",
}
for name, colour in SHARED.items():
    write(f"levels/materials/{name}.asset.json",
          {"kind": "asset", "type": "Material", "m_color": colour, "m_flatShading": True}, indent=1)


def shared(name):
    return f"levels/materials/{name}.asset.json"


def mesh(name, primitive, pos, scale, material, rot=None):
    node = {"name": name, "position": [r(p) for p in pos], "scale": [r(s) for s in scale],
            "components": [{"type": "MeshFilter", "m_mesh": f"builtin/{primitive}"},
                           {"type": "MeshRenderer", "m_materials": [material]}]}
    if rot:
        node["rotation"] = rot
    return node


# ---- animation clips ----
def linear_keys(points):
    keys = []
    for i, (t, v) in enumerate(points):
        k = {"time": r(t), "value": r(v)}
        if i > 0:
            t0, v0 = points[i - 1]
            k["inTangent"] = r((v - v0) / (t - t0)) if t > t0 else 0
        if i + 1 < len(points):
            t1, v1 = points[i + 1]
            k["outTangent"] = r((v1 - v) / (t1 - t)) if t1 > t else 0
        keys.append(k)
    return keys


def shifted(points, period, phase):
    """A looping piecewise-linear curve (breakpoints over [0, period], first value = last) started
    phase seconds later, as breakpoints over [0, period] again."""
    def value(t):
        t %= period
        for (ta, va), (tb, vb) in zip(points, points[1:]):
            if ta <= t <= tb:
                return va if tb == ta else va + (vb - va) * (t - ta) / (tb - ta)
        return points[-1][1]
    times = sorted({0.0, period} | {(t - phase) % period for t, _ in points})
    return [(t, value(t + phase)) for t in times]


def sine_keys(amplitude, period, phase, samples=16):
    keys = []
    for i in range(samples + 1):
        t = period * i / samples
        a = 2 * math.pi * (t + phase) / period
        keys.append({"time": r(t), "value": r(amplitude * math.sin(a)),
                     "inTangent": r(amplitude * 2 * math.pi / period * math.cos(a)),
                     "outTangent": r(amplitude * 2 * math.pi / period * math.cos(a))})
    return keys


CLIPS = {}


def clip(name, length, curves):
    """curves: list of (path, property, keys). Returns the controller path."""
    path = f"levels/anim/{name}.asset.json"
    controller = f"levels/anim/{name}Controller.asset.json"
    CLIPS[path] = {"kind": "asset", "type": "AnimationClip", "m_length": r(length), "m_loop": True,
                   "m_curves": [{"path": p, "property": prop, "curve": {"keys": keys}}
                                for p, prop, keys in curves]}
    CLIPS[controller] = {"kind": "asset", "type": "AnimatorController",
                         "m_layers": [{"name": "Base Layer", "defaultState": "Cycle",
                                       "states": [{"name": "Cycle", "clip": path}]}]}
    return controller


def obstacle_body(name, pos, size, material="Obstacle"):
    return {"name": name, "layer": "Obstacle", "position": [r(p) for p in pos],
            "components": [{"type": "Rigidbody", "m_isKinematic": True},
                           {"type": "BoxCollider", "m_size": [r(s) for s in size]}],
            "children": [mesh(name + "Mesh", "Cube", [0, 0, 0], size, shared(material))]}


# ---- the level builder ----
class Level:
    def __init__(self, index, name, look, lives, width=6.0):
        self.index, self.name, self.look, self.lives, self.width = index, name, look, lives, width
        self.children = []
        self.z = 0.0
        self.x = 0.0
        self.ground_from = -6.0
        self.track_count = 0
        self.track_id = None
        self.track_nodes = None
        self.first_track = None
        self.rivals = []
        self.counter = 0
        self.runners = []
        self.palette = look["palette"]
        for part in ("Ground", "Edge", "Deco"):
            write(f"levels/materials/{name}{part}.asset.json",
                  {"kind": "asset", "type": "Material", "m_color": self.palette[part], "m_flatShading": True},
                  indent=1)
        sky = look["sky"]
        write(f"levels/materials/{name}Sky.asset.json",
              {"kind": "asset", "type": "Material", "m_color": sky[0], "m_skyHorizonColor": sky[1],
               "m_skyGroundColor": sky[2], "m_lit": False}, indent=1)
        self.new_track(0.0)

    def uid(self, prefix):
        self.counter += 1
        return f"{prefix}{self.counter}"

    def mat(self, part):
        return f"levels/materials/{self.name}{part}.asset.json"

    def add(self, node):
        self.children.append(node)
        return node

    # -- tracks and ground --
    def new_track(self, z, curve_to_x=None, curve_length=0.0):
        self.track_count += 1
        self.track_id = f"track{self.track_count}"
        if curve_to_x is None:
            self.track_nodes = [{"position": [r(self.x), 0, r(z)], "tangent": [0, 0, 3]}]
        else:
            third = curve_length / 3
            self.track_nodes = [{"position": [r(self.x), 0, r(z)], "tangent": [0, 0, r(third)]},
                                {"position": [r(curve_to_x), 0, r(z + curve_length)], "tangent": [0, 0, r(third)]}]
            self.x = curve_to_x
        if self.first_track is None:
            self.first_track = self.track_id

    def end_track(self, z):
        last = self.track_nodes[-1]["position"][2]
        third = max((z - last) / 3, 0.5)
        self.track_nodes.append({"position": [r(self.x), 0, r(z)], "tangent": [0, 0, r(third)]})
        for node in self.track_nodes:
            node["tangent"][2] = max(node["tangent"][2], 0.5)
        track = {"name": f"Track{self.track_count}", "id": self.track_id,
                 "components": [{"type": "TrackSpline", "m_nodes": self.track_nodes}]}
        if self.track_id == self.first_track:
            track["children"] = self.runners
        self.add(track)

    def ground(self, z0, z1, x=None, width=None):
        x = self.x if x is None else x
        width = width or self.width
        length = z1 - z0
        self.add({"name": self.uid("Ground"), "layer": "Ground", "position": [r(x), -0.5, r((z0 + z1) / 2)],
                  "components": [{"type": "BoxCollider", "m_size": [r(width), 1, r(length)]}],
                  "children": [mesh("Slab", "Cube", [0, 0, 0], [width, 1, length], self.mat("Ground")),
                               mesh("EdgeL", "Cube", [-width / 2 + 0.15, 0.56, 0], [0.3, 0.12, length], self.mat("Edge")),
                               mesh("EdgeR", "Cube", [width / 2 - 0.15, 0.56, 0], [0.3, 0.12, length], self.mat("Edge"))]})

    def close_ground(self, z):
        self.ground(self.ground_from, z)

    def trigger(self, name, z, size, component, y=1.5, node_id=None):
        node = {"name": name, "position": [r(self.x), r(y), r(z)],
                "components": [{"type": "BoxCollider", "m_isTrigger": True, "m_size": [r(s) for s in size]}, component]}
        if node_id:
            node["id"] = node_id
        return self.add(node)

    # -- cameras --
    def camera(self, z, kind="follow", smooth=0.0, active=False):
        """A camera point designed for a player at (x, z), with a trigger that switches to it."""
        point_id, trigger_id = self.uid("cam"), self.uid("camTrigger")
        if kind == "follow":     # behind and above, turns with the runner
            pos, rot, ctype = [self.x, 6.8, z - 8.5], [26, 0, 0], "FakeParentToPlayer"
        elif kind == "high":     # higher and further back: more of the course ahead
            pos, rot, ctype = [self.x, 9.5, z - 9.5], [36, 0, 0], "KeepOffsetToPlayer"
        elif kind == "side":     # from the right and behind: gaps and bars read well
            pos, rot, ctype = [self.x + 7, 5.5, z - 6.5], [21, -28, 0], "KeepOffsetToPlayer"
        point = {"name": f"Camera_{kind}_{self.counter}", "id": point_id, "position": [r(p) for p in pos],
                 "rotation": rot, "components": [{"type": "CameraPoint", "m_type": ctype}]}
        if not active:
            point["active"] = False
        self.add(point)
        self.trigger(f"CameraTrigger{self.counter}", z, [self.width + 2, 4, 0.6],
                     {"type": "CameraTrigger", "m_cameraPoint": "@" + point_id,
                      "m_cameraSmoothTime": smooth}, node_id=trigger_id)
        return trigger_id

    def checkpoint(self, kind="follow", smooth=0.45, node_id=None, active=False):
        z = self.z + 0.5
        trig = self.camera(z, kind, smooth, active)
        cp = self.trigger(f"CheckPoint{self.counter}", z, [self.width + 2, 4, 1],
                          {"type": "CheckPoint", "m_spline": "@" + self.track_id, "m_cameraTrigger": "@" + trig},
                          node_id=node_id or self.uid("cp"))
        self.add(mesh(f"CheckPointFlagL{self.counter}", "Cube", [self.x - self.width / 2 - 0.2, 1.2, z], [0.2, 2.4, 0.2], shared("Checkpoint")))
        self.add(mesh(f"CheckPointFlagR{self.counter}", "Cube", [self.x + self.width / 2 + 0.2, 1.2, z], [0.2, 2.4, 0.2], shared("Checkpoint")))
        self.z += 2
        return cp

    # -- sections --
    def run(self, length):
        self.z += length * RUN_SCALE

    def crusher(self, period=4.0, phase=0.0, down=0.25):
        z = self.z + 2
        name = self.uid("Crusher")
        drop, hold = period * 0.12, period * down
        pts = [(0, 4.2), (period - drop - hold - period * 0.25, 4.2), (period - hold - period * 0.25, 0.75),
               (period - period * 0.25, 0.75), (period, 4.2)]
        ctrl = clip(f"{self.name}_{name}", period, [("Block", "localPosition.y", linear_keys(shifted(pts, period, phase)))])
        w = self.width - 0.4
        self.add({"name": name, "position": [r(self.x), 0, r(z)],
                  "components": [{"type": "Animator", "m_controller": ctrl}],
                  "children": [obstacle_body("Block", [0, 4.2, 0], [w, 1.5, 1.0]),
                               mesh("PillarL", "Cube", [-self.width / 2 - 0.3, 2.8, 0], [0.4, 5.6, 0.4], shared("Metal")),
                               mesh("PillarR", "Cube", [self.width / 2 + 0.3, 2.8, 0], [0.4, 5.6, 0.4], shared("Metal")),
                               mesh("Beam", "Cube", [0, 5.7, 0], [self.width + 1, 0.3, 0.5], shared("Metal"))]})
        self.z += 4

    def hammer(self, period=3.2, phase=0.0, amplitude=72):
        z = self.z + 2
        name = self.uid("Hammer")
        ctrl = clip(f"{self.name}_{name}", period, [("Pivot", "localEulerAngles.z", sine_keys(amplitude, period, phase))])
        self.add({"name": name, "position": [r(self.x), 6.6, r(z)],
                  "components": [{"type": "Animator", "m_controller": ctrl}],
                  "children": [{"name": "Pivot", "children": [
                      mesh("Arm", "Cube", [0, -2.6, 0], [0.22, 5.2, 0.22], shared("Metal")),
                      obstacle_body("Head", [0, -5.4, 0], [1.6, 1.4, 1.1])]},
                      mesh("Axle", "Cube", [0, 0, 0], [0.5, 0.5, 0.8], shared("ObstacleDark")),
                      mesh("Frame", "Cube", [0, 0.35, 0], [self.width + 4, 0.3, 0.4], shared("Metal")),
                      mesh("PostL", "Cube", [-self.width / 2 - 2, -3.3, 0], [0.4, 7.2, 0.4], shared("Metal")),
                      mesh("PostR", "Cube", [self.width / 2 + 2, -3.3, 0], [0.4, 7.2, 0.4], shared("Metal"))]})
        self.z += 4

    def sweeper(self, period=3.6, phase=0.0):
        """A low bar that slides across the whole width and back."""
        z = self.z + 2
        name = self.uid("Sweeper")
        # It rests beyond the edge at each end, so a runner that has seen it pass has time to cross.
        period = max(period, 3.0)
        reach = self.width / 2 + 3.5
        pts = [(0, -reach), (period * 0.15, -reach), (period * 0.5, reach), (period * 0.65, reach), (period, -reach)]
        ctrl = clip(f"{self.name}_{name}", period, [("Bar", "localPosition.x", linear_keys(shifted(pts, period, phase)))])
        self.add({"name": name, "position": [r(self.x), 0, r(z)],
                  "components": [{"type": "Animator", "m_controller": ctrl}],
                  "children": [obstacle_body("Bar", [-reach, 1.0, 0], [3.2, 1.2, 0.6]),
                               mesh("Rail", "Cube", [0, 0.05, 0], [self.width + 5, 0.1, 0.3], shared("Metal"))]})
        self.z += 4

    def pusher(self, side=-1, period=3.0, phase=0.0):
        """A block that shoots out of the side across the lanes and pulls back."""
        z = self.z + 2
        name = self.uid("Pusher")
        size = self.width - 1.0
        out, home = side * 0.0, side * (self.width / 2 + size / 2 + 0.6)
        pts = [(0, home), (period * 0.4, home), (period * 0.52, out), (period * 0.8, out), (period, home)]
        ctrl = clip(f"{self.name}_{name}", period, [("Block", "localPosition.x", linear_keys(shifted(pts, period, phase)))])
        self.add({"name": name, "position": [r(self.x), 0, r(z)],
                  "components": [{"type": "Animator", "m_controller": ctrl}],
                  "children": [obstacle_body("Block", [home, 1.3, 0], [size, 2.4, 1.4]),
                               mesh("Housing", "Cube", [home, 1.4, 0], [size + 0.4, 2.8, 1.8],
                                    shared("ObstacleDark"))]})
        self.z += 4

    def doors(self, period=4.0, phase=0.0):
        """Two panels that close the course and open again."""
        z = self.z + 2
        name = self.uid("Doors")
        half = self.width / 4 + 0.1
        closed, open_ = half, self.width / 2 + half + 0.2
        pts = [(0, open_), (period * 0.45, open_), (period * 0.58, closed), (period * 0.85, closed), (period, open_)]
        left = shifted([(t, -v) for t, v in pts], period, phase)
        right = shifted(pts, period, phase)
        ctrl = clip(f"{self.name}_{name}", period, [("DoorL", "localPosition.x", linear_keys(left)),
                                                     ("DoorR", "localPosition.x", linear_keys(right))])
        self.add({"name": name, "position": [r(self.x), 0, r(z)],
                  "components": [{"type": "Animator", "m_controller": ctrl}],
                  "children": [obstacle_body("DoorL", [-open_, 1.4, 0], [half * 2, 2.8, 0.5]),
                               obstacle_body("DoorR", [open_, 1.4, 0], [half * 2, 2.8, 0.5]),
                               mesh("Lintel", "Cube", [0, 3.1, 0], [self.width * 2 + 1.5, 0.4, 0.7], shared("Metal"))]})
        self.z += 4

    def _gap_start(self):
        """Ends the track here; the runner leaves it and runs freely to a jump pad."""
        e = self.z
        self.end_track(e)
        return e

    def _land(self, g1, switch_at):
        self.ground_from = g1
        self.z = switch_at
        self.trigger(self.uid("TrackSwitch"), switch_at + 1, [self.width + 2, 4, 1],
                     {"type": "SplineEnterTrigger", "m_spline": "@track" + str(self.track_count + 1)})
        self.new_track(switch_at)
        self.z = switch_at + 2

    def pit(self, z0, z1):
        self.trigger(self.uid("Pit"), (z0 + z1) / 2, [self.width + 8, 2, z1 - z0], {"type": "DeathTrigger"}, y=-3)

    def jump_pad(self, z, up, forward, depth=2.0, parent=None, y=1.5):
        """A jump pad on the course, or at (0, y, z) on parent (a moving deck)."""
        node = {"name": self.uid("JumpPad"), "position": [r(self.x) if parent is None else 0, y, r(z)],
                "components": [{"type": "BoxCollider", "m_isTrigger": True, "m_size": [self.width, 3, depth]},
                               {"type": "JumpTrigger", "m_jumpForwardScale": forward, "m_jumpUpScale": up}],
                "children": [mesh("Pad", "Cube", [0, -1.45, 0], [self.width - 0.8, 0.1, depth], shared("JumpPad"))]}
        if parent is None:
            self.add(node)
        else:
            parent["children"].append(node)

    def gap(self, width=3.0):
        e = self._gap_start()
        self.jump_pad(e + 1.5, 6.5, 2)
        g0, g1 = e + 3, e + 3 + width
        self.ground(self.ground_from, g0)
        self.pit(g0, g1)
        self._land(g1, g1 + 4)

    def platform_gap(self):
        """Two jumps with a sliding platform between them."""
        e = self._gap_start()
        self.jump_pad(e + 1.5, 6.5, 2)
        g0 = e + 3
        self.ground(self.ground_from, g0)
        p0, p1 = e + 6, e + 11
        name = self.uid("Platform")
        period = 5.0
        ctrl = clip(f"{self.name}_{name}", period, [("Deck", "localPosition.x", sine_keys(0.8, period, 0.0))])
        deck = {"name": "Deck", "layer": "Ground", "position": [0, -0.25, 0],
                "components": [{"type": "Rigidbody", "m_isKinematic": True},
                               {"type": "BoxCollider", "m_size": [self.width, 0.5, p1 - p0]}],
                "children": [mesh("DeckMesh", "Cube", [0, 0, 0], [self.width, 0.5, p1 - p0], shared("Platform")),
                             {"name": "Carrier", "position": [0, 1.2, 0],
                              "components": [{"type": "BoxCollider", "m_isTrigger": True, "m_size": [self.width, 2, p1 - p0]},
                                             {"type": "MovingPlatform"}]}]}
        self.jump_pad(1.25, 6.5, 2, depth=2.5, parent=deck, y=1.75)
        self.add({"name": name, "position": [r(self.x), 0, r((p0 + p1) / 2)],
                  "components": [{"type": "Animator", "m_controller": ctrl}], "children": [deck]})
        g1 = p1 + 3
        self.pit(g0, g1)
        self._land(g1, g1 + 4)

    def hang(self):
        """A jump up to a bar that carries the runner over a wide pit; two bars take turns, so one
        is always waiting at the start. Letting go over the far side drops the runner there."""
        self.camera(self.z - 3, "side", 0.6)
        e = self._gap_start()
        self.jump_pad(e + 1.25, 5, 0, depth=1.5)
        a, g0, g1 = e + 2.6, e + 5, e + 14
        b = g1 + 2.5
        self.ground(self.ground_from, g0)
        self.pit(g0, g1)
        dwell, move, lift, back = 3.8, 2.4, 0.3, 0.7
        period = dwell + move + lift + back + lift
        low, high = 2.6, 4.8
        zs = [(0, a), (dwell, a), (dwell + move, b), (dwell + move + lift, b), (period - lift, a), (period, a)]
        ys = [(0, low), (dwell + move, low), (dwell + move + lift, high), (period - lift, high), (period, low)]
        for i in range(2):
            name = self.uid("HangBar")
            phase = i * period / 2
            ctrl = clip(f"{self.name}_{name}", period,
                        [("Bar", "localPosition.z", linear_keys(shifted(zs, period, phase))),
                         ("Bar", "localPosition.y", linear_keys(shifted(ys, period, phase)))])
            self.add({"name": name, "position": [r(self.x), 0, 0],
                      "components": [{"type": "Animator", "m_controller": ctrl}],
                      "children": [{"name": "Bar", "position": [0, low, r(a)],
                                    "components": [{"type": "BoxCollider", "m_isTrigger": True, "m_size": [4, 1, 3]},
                                                   {"type": "AttachTrigger", "m_jumpForwardScale": 3, "m_jumpUpScale": 4,
                                                    "m_attachOffset": [0, -1.2, 0.1]}],
                                    "children": [mesh("BarMesh", "Cylinder", [0, 0.1, 0], [0.18, 1.8, 0.18], shared("HangBar"), rot=[0, 0, 90]),
                                                 mesh("Hook", "Cube", [0, 0.9, 0], [0.12, 1.6, 0.12], shared("Metal"))]}]})
        self.add(mesh(self.uid("Cable"), "Cube", [self.x, 5.9, (a + b) / 2], [0.12, 0.12, b - a + 2], shared("Metal")))
        self.rival_hold(e, g1 + 0.5)
        self._land(g1, g1 + 6)
        self.camera(self.z, "follow", 0.5)

    def rival_hold(self, z0, z1):
        """A rival lets go of a bar as soon as it wants to run, so the stretch over the pit carries a
        marker on the obstacle layer above the course that only a hanging rival's check volume
        reaches (a runner on the ground does not; it is a trigger, so it stops and kills nobody and
        the player's ray casts do not see it): a rival holds on while it is in its check volume and
        lets go once the bar has carried it out over the far ground."""
        self.add({"name": f"RivalHold{self.counter}", "layer": "Obstacle", "position": [r(self.x), 4.5, r((z0 + z1) / 2)],
                  "components": [{"type": "BoxCollider", "m_isTrigger": True, "m_size": [self.width, 3, r(z1 - z0)]}]})

    def speed_zone(self, length=24, slide=False):
        z0 = self.z
        state = "Sliding" if slide else "Sprinting"
        speed = 7.5 if slide else 10.5
        self.trigger(self.uid("SpeedIn"), z0, [self.width + 2, 4, 1],
                     {"type": "SpeedTrigger", "m_speed": speed, "m_changeAnimationState": True,
                      "m_animState": state, "m_inputState": "Disable"})
        self.trigger(self.uid("SpeedOut"), z0 + length, [self.width + 2, 4, 1],
                     {"type": "SpeedTrigger", "m_speed": 6, "m_inputState": "Enable"})
        material = shared("SlideZone" if slide else "SpeedZone")
        for i in range(int(length // 3)):
            self.add(mesh(self.uid("Stripe"), "Cube", [self.x, 0.03, z0 + 1.5 + i * 3], [self.width - 1.2, 0.06, 0.8], material,
                          rot=[0, 0, 0]))
        if slide:  # a low roof the runner ducks under
            self.add(mesh(self.uid("Roof"), "Cube", [self.x, 2.0, z0 + length / 2], [self.width + 0.6, 0.25, length - 2], material))
        self.z += length + 2

    def lane_switch(self, dx):
        """A switch onto a second track that bends into a lane dx to the side."""
        z = self.z
        self.trigger(self.uid("LaneSwitch"), z + 1, [self.width + 2, 4, 1],
                     {"type": "SplineEnterTrigger", "m_spline": "@track" + str(self.track_count + 1)})
        self.end_track(z + 4)
        old_x = self.x
        self.close_ground(z + 4)
        self.new_track(z + 1, curve_to_x=old_x + dx, curve_length=14)
        self.ground(z + 4, z + 16, x=old_x + dx / 2, width=self.width + abs(dx))
        self.ground_from = z + 16
        self.z = z + 16

    def finish(self):
        self.camera(self.z - 4, "high", 0.8)
        self.run(6)
        z = self.z
        gate_id = self.uid("gate")
        half = self.width / 2 + 0.4
        self.add({"name": "FinishGate", "position": [r(self.x), 0, r(z)], "children": [
            mesh("PostL", "Cube", [-half, 1.9, 0], [0.4, 3.8, 0.4], shared("FinishDark")),
            mesh("PostR", "Cube", [half, 1.9, 0], [0.4, 3.8, 0.4], shared("FinishDark")),
            {"name": "Arm", "id": gate_id, "position": [-half, 3.2, 0], "children": [
                mesh("Banner", "Cube", [half, 0, 0], [half * 2, 0.7, 0.2], shared("Finish")),
                mesh("Stripe", "Cube", [half, 0, -0.05], [half * 2, 0.2, 0.15], shared("FinishDark"))]},
            mesh("Line", "Cube", [0, 0.03, 0], [self.width, 0.06, 1.0], shared("Finish"))]})
        self.trigger("Finish", z, [self.width + 2, 4, 1],
                     {"type": "FinishTrigger", "m_transformToRotateOnWin": "@" + gate_id,
                      "m_rotationAngles": [0, 0, 80], "m_rotationDuration": 0.6})
        self.end_track(z + 10)
        self.close_ground(z + 14)

    def rival(self, prefab, offset, speed, stay, obstacle_stop, obstacle_walk):
        name = f"Rival{len(self.rivals)}"
        stay_delay_min, stay_delay_max, stay_min, stay_max = stay or (0, 0, 0, 0)
        self.rivals.append({"prefab": f"runners/{prefab}.prefab.json", "position": [r(self.x), 0, 0], "overrides": {"root": {
            "name": name, "components": {
                "Spline3DMovement": {"m_horizontalPosOffset": offset, "m_defaultSpeed": speed},
                "AIInput": {"m_randomStay": {"enabled": stay is not None, "delayMin": stay_delay_min,
                                             "delayMax": stay_delay_max, "durationMin": stay_min,
                                             "durationMax": stay_max},
                            "m_stayOnObstacleEnter": {"enabled": True, "delayMin": 0, "delayMax": obstacle_stop[0],
                                                      "durationMin": obstacle_stop[1], "durationMax": obstacle_stop[2]},
                            "m_walkOnObstacleExit": {"enabled": True, "delayMin": obstacle_walk[0],
                                                     "delayMax": obstacle_walk[1]}}}}}})

    def place_runners(self):
        """The player and the rivals start on the first track, as its children."""
        self.runners[:] = [{"prefab": "runners/Player.prefab.json", "position": [0, 0, 0],
                            "overrides": {"root": {"components": {"Mover": {"m_numLifes": self.lives}}}}}] + self.rivals

    def build(self, deco_blocks):
        look = self.look
        root = {"name": f"Level_{self.index}_{self.name}",
                "components": [dict({"type": "LevelManager", "m_startCheckPoint": "@start",
                                     "m_overrideRenderSettings": True,
                                     "m_skyBoxMaterial": self.mat("Sky"),
                                     "m_ambientMode": "Trilight"}, **look["render"]),
                               # Later levels are harder and pay more.
                               {"type": "LevelReward", "m_coins": 20 + 5 * self.index}],
                "children": self.children}
        abyss_len = self.z + 40
        self.children.append({"name": "Abyss", "position": [0, -9, r(abyss_len / 2 - 10)],
                              "components": [{"type": "BoxCollider", "m_isTrigger": True, "m_size": [80, 2, r(abyss_len)]},
                                             {"type": "DeathTrigger"}]})
        for i, (x, z, s) in enumerate(deco_blocks):
            self.children.append(mesh(f"Deco{i}", "Cube", [x, s / 2 - 1, z], [s * 0.6, s, s * 0.6], self.mat("Deco")))
        return {"kind": "prefab", "root": root}


# Straight running between the features, relative to the lengths written in LEVELS.
RUN_SCALE = 1.8


def deco(length, seed, spread=14):
    """Blocks beside the course, placed by a small fixed pseudo-random sequence so every run of the
    script writes the same level."""
    out, state = [], seed
    z = -10.0
    while z < length + 20:
        state = (state * 1103515245 + 12345) % (1 << 31)
        side = -1 if state % 2 else 1
        size = 2 + (state >> 8) % 6
        x = side * (spread + (state >> 4) % 8)
        out.append((x, round(z, 1), size))
        z += 7 + (state >> 12) % 9
    return out


def rgba(hex_colour, a=1.0):
    h = hex_colour.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255, 3) for i in (0, 2, 4)] + [a]


def look(sky, ambient, fog, light, intensity, palette):
    return {"sky": sky, "palette": palette,
            "render": {"m_ambientSkyColor": rgba(ambient[0]), "m_ambientEquatorColor": rgba(ambient[1]),
                       "m_ambientGroundColor": rgba(ambient[2]), "m_ambientIntensity": 1,
                       "m_enableFog": fog is not None, "m_fogColor": rgba(fog or "#FFFFFF"),
                       "m_directionalLightIntensity": intensity, "m_directionalLightColor": rgba(light)}}


LOOKS = {
    "Meadow": look(("#4A90E2", "#BFE3FF", "#6C8F4E"), ("#9CC8F0", "#8FB58A", "#4E6B3A"), None, "#FFF6E0", 1.0,
                   {"Ground": "#5FAE50", "Edge": "#F2F2F2", "Deco": "#4E9A45"}),
    "Desert": look(("#3E8EDE", "#FFE2B0", "#C79A5A"), ("#F5D7A0", "#E0B878", "#8A6A3A"), "#F3D9A8", "#FFE7B8", 1.1,
                   {"Ground": "#D0A45C", "Edge": "#B5773A", "Deco": "#C8894B"}),
    "Dusk": look(("#2B2D6E", "#F28C5A", "#3A2840"), ("#8A6AA8", "#E0906A", "#3A2840"), "#C8788A", "#FFB07A", 0.9,
                 {"Ground": "#6E5A8A", "Edge": "#FFB07A", "Deco": "#40305A"}),
    "Harbour": look(("#1C6FB8", "#A8E0F0", "#1E4E6E"), ("#8CCBE8", "#6AA8C8", "#204A60"), "#A8D8E8", "#F0FAFF", 1.0,
                    {"Ground": "#8E9CA8", "Edge": "#2E7DB8", "Deco": "#2A5A7A"}),
    "Forest": look(("#5A8A6A", "#C8DCC0", "#2E4A30"), ("#A8C8A0", "#6A8A60", "#2A3A24"), "#B8CCB0", "#F0FFE0", 0.85,
                   {"Ground": "#5A7A3A", "Edge": "#A8763A", "Deco": "#2E5A2E"}),
    "Night": look(("#05081C", "#24306A", "#0A0A14"), ("#3A4A8A", "#2A3060", "#101020"), "#141A3A", "#A8B8FF", 0.7,
                  {"Ground": "#2A2E48", "Edge": "#4AF0FF", "Deco": "#1A1E38"}),
    "Lava": look(("#2A0A08", "#C8401A", "#1A0604"), ("#C85A3A", "#8A2A1A", "#2A0A06"), "#8A2A14", "#FFB080", 1.0,
                 {"Ground": "#3A2A28", "Edge": "#FF6A1A", "Deco": "#5A1A10"}),
    "Ice": look(("#8AC8F0", "#F0FAFF", "#C0DCEC"), ("#E0F4FF", "#B8DCF0", "#8AB0C8"), "#E8F4FA", "#F0F8FF", 1.05,
                {"Ground": "#B4D0DE", "Edge": "#5AB8E8", "Deco": "#A8D8F0"}),
    "Storm": look(("#2A3038", "#707A84", "#20262C"), ("#7A8490", "#5A626C", "#2A3038"), "#5A646E", "#C8D4E0", 0.75,
                  {"Ground": "#4A525A", "Edge": "#F0D040", "Deco": "#30383E"}),
    "Neon": look(("#12002A", "#7A1AA8", "#0A0018"), ("#A84AE8", "#E04AA8", "#1A0A2A"), "#3A0A5A", "#FF8AF0", 0.8,
                 {"Ground": "#1E1232", "Edge": "#FF3AD0", "Deco": "#3AE8FF"}),
    "Canyon": look(("#D86A3A", "#FFC890", "#8A3A1A"), ("#FFB080", "#D8844A", "#6A2A10"), "#F0A070", "#FFD0A0", 1.1,
                   {"Ground": "#B8643A", "Edge": "#FFE0B0", "Deco": "#8A3E1E"}),
    "Summit": look(("#3A5AA8", "#E8E0F8", "#8A8AA8"), ("#D0D8F8", "#A8A8C8", "#5A5A78"), "#D8D8F0", "#FFF0E0", 1.0,
                   {"Ground": "#9C9CB4", "Edge": "#FFC928", "Deco": "#7A7A98"}),
}

# Rival stop rules: (random stay: delay min, max, duration min, max, or None), obstacle stop (delay
# max, duration min, max), obstacle walk (delay min, max). A rival stops as soon as an obstacle is in
# its check volume and goes again shortly after the obstacle has left it, like a cautious player; the
# long stop only bounds the wait (an obstacle that never leaves, a hanging rival carried over a pit).
# Harder rivals go sooner. No rival stops at random: a random stop cuts any other stop short (it
# restarts the stop timer with its own short duration), so it lets go of a bar over a pit or sends
# the rival on into a closing door, and one that comes on the way through leaves it under a crusher.
EASY = (None, (0.05, 6.0, 8.0), (0.2, 0.35))
MEDIUM = (None, (0.05, 6.0, 8.0), (0.15, 0.3))
HARD = (None, (0.05, 6.0, 8.0), (0.0, 0.1))


def level(index, name, theme, lives, rivals, sections):
    lv = Level(index, name, LOOKS[theme], lives)
    for prefab, offset, speed, rules in rivals:
        lv.rival(prefab, offset, speed, *rules)
    lv.place_runners()
    # The start: the runners' checkpoint and the first camera.
    lv.z = 0.0
    lv.checkpoint("follow", 0.0, node_id="start", active=True)
    lv.z = 6.0
    for section in sections:
        kind, *args = section
        getattr(lv, kind)(*args)
    lv.finish()
    return lv


LEVELS = [
    # 0: the first course: two slow crushers and one jump.
    ("Crusher", "Meadow", 1, [("Rival", -1.6, 4.2, EASY)],
     [("run", 18), ("crusher", 4.4, 0.0, 0.3), ("run", 16), ("checkpoint",), ("run", 10), ("gap", 2.5), ("run", 14),
      ("crusher", 4.0, 1.5, 0.3), ("run", 12), ("checkpoint", "high"), ("run", 10), ("crusher", 3.8, 0.6, 0.3),
      ("run", 18)]),
    # 1: pendulum hammers and a sprint.
    ("Hammers", "Desert", 1, [("RivalBlue", 1.6, 4.3, EASY)],
     [("run", 16), ("hammer", 3.4, 0.0), ("run", 14), ("checkpoint",), ("speed_zone", 30), ("run", 8),
      ("hammer", 3.0, 0.8), ("run", 10), ("checkpoint", "high"), ("run", 6), ("hammer", 3.4, 2.0), ("run", 10),
      ("gap", 2.5), ("run", 16)]),
    # 2: closing doors, a pusher and a platform over a pit.
    ("Doors", "Dusk", 1, [("Rival", -1.6, 4.4, EASY), ("RivalGreen", 1.6, 4.2, EASY)],
     [("run", 14), ("doors", 4.0, 0.0), ("run", 12), ("pusher", -1, 3.2, 0.5), ("run", 12), ("checkpoint", "high"),
      ("run", 8), ("platform_gap",), ("run", 12), ("doors", 3.6, 1.2), ("run", 20)]),
    # 3: the first hanging bar, a lane switch.
    ("Harbour", "Harbour", 3, [("RivalBlue", -1.6, 4.5, MEDIUM), ("RivalPurple", 1.6, 4.3, EASY)],
     [("run", 14), ("crusher", 3.6, 0.0, 0.3), ("run", 10), ("lane_switch", 3.0), ("run", 8), ("pusher", 1, 3.0, 0.0),
      ("run", 10), ("checkpoint",), ("run", 8), ("hang",), ("run", 10), ("checkpoint", "high"), ("run", 8),
      ("doors", 4.0, 0.5), ("run", 12), ("crusher", 3.4, 1.0, 0.3), ("run", 18)]),
    # 4: sweeping bars and a slide under the roots.
    ("Forest", "Forest", 3, [("RivalGreen", -1.6, 4.6, MEDIUM), ("Rival", 1.6, 4.4, MEDIUM)],
     [("run", 14), ("sweeper", 3.6, 0.0), ("run", 12), ("sweeper", 3.2, 1.0), ("run", 12), ("checkpoint",),
      ("speed_zone", 24, True), ("run", 8), ("hammer", 3.2, 0.0), ("run", 10), ("gap", 3.0), ("run", 10),
      ("checkpoint", "high"), ("run", 6), ("sweeper", 3.0, 0.5), ("run", 8), ("pusher", -1, 3.0, 1.0), ("run", 20)]),
    # 5: night run, everything so far.
    ("Night", "Night", 3, [("RivalBlue", -1.6, 4.6, MEDIUM), ("RivalPurple", 1.6, 4.7, MEDIUM), ("Rival", 0.8, 4.4, MEDIUM)],
     [("run", 14), ("doors", 3.6, 0.0), ("run", 10), ("hammer", 3.0, 0.5), ("run", 10), ("checkpoint",), ("run", 6),
      ("hang",), ("run", 8), ("crusher", 3.2, 0.0, 0.3), ("run", 8), ("sweeper", 3.0, 0.0), ("run", 10),
      ("checkpoint", "high"), ("lane_switch", -3.0), ("run", 6), ("pusher", 1, 2.8, 0.3), ("run", 8),
      ("doors", 3.4, 1.0), ("run", 18)]),
    # 6: over the lava: platforms, hammers and a bar.
    ("Lava", "Lava", 3, [("Rival", -1.6, 4.7, MEDIUM), ("RivalGreen", 1.6, 4.6, MEDIUM)],
     [("run", 14), ("hammer", 3.0, 0.0), ("run", 8), ("platform_gap",), ("run", 10), ("hammer", 2.8, 1.0),
      ("run", 8), ("checkpoint",), ("run", 6), ("hang",), ("run", 8), ("crusher", 3.0, 0.5, 0.32), ("run", 8),
      ("checkpoint", "high"), ("run", 6), ("platform_gap",), ("run", 8), ("hammer", 2.8, 0.4), ("run", 8),
      ("doors", 3.4, 0.0), ("run", 18)]),
    # 7: ice slides and quick sweepers.
    ("Ice", "Ice", 3, [("RivalBlue", -1.6, 4.8, HARD), ("RivalPurple", 1.6, 4.6, MEDIUM), ("Rival", -0.8, 4.7, MEDIUM)],
     [("run", 12), ("sweeper", 2.8, 0.0), ("run", 8), ("sweeper", 2.8, 1.4), ("run", 10), ("checkpoint",),
      ("speed_zone", 24, True), ("run", 8), ("doors", 3.2, 0.0), ("run", 8), ("pusher", -1, 2.6, 0.0), ("run", 6),
      ("pusher", 1, 2.6, 1.3), ("run", 10), ("checkpoint", "high"), ("gap", 3.0), ("run", 8), ("sweeper", 2.6, 0.7),
      ("run", 8), ("speed_zone", 20), ("run", 8), ("doors", 3.0, 0.8), ("run", 18)]),
    # 8: storm: two bars, hammers in rows.
    ("Storm", "Storm", 3, [("Rival", -1.6, 4.8, HARD), ("RivalGreen", 1.6, 4.7, HARD)],
     [("run", 12), ("hammer", 2.8, 0.0), ("run", 4), ("hammer", 2.8, 1.4), ("run", 10), ("checkpoint",), ("run", 6),
      ("hang",), ("run", 8), ("crusher", 3.0, 0.0, 0.32), ("run", 6), ("crusher", 3.0, 1.5, 0.32), ("run", 10),
      ("checkpoint", "high"), ("run", 6), ("hang",), ("run", 8), ("hammer", 2.6, 0.3), ("run", 6),
      ("sweeper", 2.6, 0.0), ("run", 18)]),
    # 9: neon: doors and pushers in quick succession, four rivals.
    ("Neon", "Neon", 3, [("Rival", -2.0, 4.3, HARD), ("RivalBlue", -0.8, 4.1, HARD), ("RivalGreen", 0.8, 4.4, HARD),
                         ("RivalPurple", 2.0, 4.2, HARD)],
     [("run", 14), ("doors", 3.0, 0.0), ("run", 6), ("pusher", 1, 2.6, 0.4), ("run", 6), ("doors", 3.0, 1.5),
      ("run", 10), ("checkpoint",), ("lane_switch", 3.0), ("run", 6), ("sweeper", 2.6, 0.0), ("run", 6),
      ("pusher", -1, 2.4, 0.0), ("run", 6), ("crusher", 2.8, 0.0, 0.32), ("run", 10), ("checkpoint", "high"),
      ("speed_zone", 20), ("run", 8), ("doors", 2.8, 0.6), ("run", 6), ("hammer", 2.6, 0.0), ("run", 6),
      ("pusher", 1, 2.4, 1.2), ("run", 18)]),
    # 10: the canyon: long, with jumps, a bar and a sprint.
    ("Canyon", "Canyon", 3, [("RivalBlue", -1.6, 3.9, MEDIUM), ("Rival", 1.6, 3.8, MEDIUM), ("RivalPurple", 0, 3.7, MEDIUM)],
     [("run", 14), ("gap", 3.0), ("run", 8), ("hammer", 2.8, 0.0), ("run", 8), ("crusher", 2.8, 0.7, 0.32),
      ("run", 10), ("checkpoint",), ("speed_zone", 26), ("run", 6), ("platform_gap",), ("run", 8),
      ("sweeper", 2.6, 0.0), ("run", 6), ("doors", 3.0, 0.4), ("run", 10), ("checkpoint", "high"), ("run", 6),
      ("hang",), ("run", 8), ("pusher", -1, 2.4, 0.0), ("run", 6), ("hammer", 2.6, 1.0), ("run", 6),
      ("gap", 3.0), ("run", 18)]),
    # 11: the summit: every obstacle, four rivals.
    ("Summit", "Summit", 3, [("Rival", -2.0, 4.6, HARD), ("RivalBlue", -0.8, 4.5, HARD), ("RivalGreen", 0.8, 4.4, HARD),
                             ("RivalPurple", 2.0, 4.6, HARD)],
     [("run", 14), ("crusher", 2.8, 0.0, 0.32), ("run", 6), ("hammer", 2.6, 0.5), ("run", 6), ("sweeper", 2.6, 0.0),
      ("run", 10), ("checkpoint",), ("run", 6), ("hang",), ("run", 8), ("doors", 2.8, 0.0), ("run", 6),
      ("pusher", 1, 2.4, 0.6), ("run", 10), ("checkpoint", "high"), ("speed_zone", 24, True), ("run", 6),
      ("platform_gap",), ("run", 8), ("hammer", 2.5, 0.2), ("run", 4), ("hammer", 2.5, 1.45), ("run", 10),
      ("checkpoint",), ("lane_switch", -3.0), ("run", 6), ("doors", 2.6, 1.0), ("run", 6), ("crusher", 2.6, 0.4, 0.32),
      ("run", 6), ("sweeper", 2.4, 0.8), ("run", 18)]),
]


def main():
    for old in glob.glob(os.path.join(ROOT, "levels", "Level_*.prefab.json")):
        os.remove(old)
    for old in glob.glob(os.path.join(ROOT, "levels", "anim", "*.asset.json")):
        os.remove(old)
    paths = []
    for index, (name, theme, lives, rivals, sections) in enumerate(LEVELS):
        lv = level(index, name, theme, lives, rivals, sections)
        path = f"levels/Level_{index}.prefab.json"
        write(path, lv.build(deco(lv.z, 7 + index * 31)))
        paths.append(path)
    for path, obj in CLIPS.items():
        write(path, obj)
    scene_path = os.path.join(ROOT, "scenes", "Game.scene.json")
    # Only the level list changes; the rest of the scene file stays as it is written.
    with open(scene_path) as f:
        text = f.read()
    listing = ",\n        ".join(json.dumps(p) for p in paths)
    text = re.sub(r'"m_scenePrefabs": \[[^\]]*\]', lambda m: '"m_scenePrefabs": [\n        ' + listing + "]", text)
    with open(scene_path, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
