#!/usr/bin/env python3
"""Writes the runner templates (content/runners: the player and the rivals in their colours), their
materials, and the character's animator controller with one clip per animation state
(content/anim). The character is built from primitives: hips, chest, head, two-part arms and legs,
each a ragdoll limb with a rigid body, a collider and a joint to its parent limb. Standard library
only; run it again after changing the character and commit what it writes."""
import json, os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

# ---- materials ----
COLOURS = {
    "Player": ("#FFC928", "#2C4BA0"),
    "Rival": ("#E8413C", "#3A3A3A"),
    "RivalBlue": ("#2BB5E8", "#F2F2F2"),
    "RivalGreen": ("#45C25A", "#2D5A32"),
    "RivalPurple": ("#9B59D0", "#F3E3FF"),
}
# Names the HUD shows over the rivals, each in its rival's primary colour.
DISPLAY_NAMES = {"Rival": "RUBY", "RivalBlue": "SKY", "RivalGreen": "MOSS", "RivalPurple": "VIOLET"}


def display_name(name):
    return {"type": "RunnerDisplayName", "m_displayName": DISPLAY_NAMES[name], "m_color": COLOURS[name][0] + "FF"}

def write(path, obj):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(json.dumps(obj, indent=1) + "\n")

for name, (primary, secondary) in COLOURS.items():
    for part, colour in (("Primary", primary), ("Secondary", secondary)):
        write(f"runners/materials/{name}{part}.asset.json",
              {"kind": "asset", "type": "Material", "m_color": colour, "m_flatShading": True})

def mat(name, part):
    return f"runners/materials/{name}{part}.asset.json"

# ---- body: (name, parent, local position, collider, mass, joint limits, meshes) ----
# collider: ("box", size, center) or ("sphere", radius, center)
# meshes: list of (mesh name, primitive, local position, scale, part)
LIMBS = [
    ("Hips", None, [0, 0.95, 0], ("box", [0.34, 0.2, 0.22], [0, 0, 0]), 3.0, None,
     [("HipsMesh", "Cube", [0, 0, 0], [0.34, 0.2, 0.22], "Secondary")]),
    ("Chest", "Hips", [0, 0.1, 0], ("box", [0.4, 0.48, 0.24], [0, 0.25, 0]), 4.0, (-25, 25, 20, 20),
     [("ChestMesh", "Cube", [0, 0.25, 0], [0.4, 0.48, 0.24], "Primary")]),
    ("Head", "Chest", [0, 0.55, 0], ("sphere", 0.15, [0, 0.13, 0]), 1.0, (-30, 30, 30, 30),
     [("HeadMesh", "Sphere", [0, 0.13, 0], [0.3, 0.3, 0.3], "Primary"),
      ("Visor", "Cube", [0, 0.16, 0.12], [0.2, 0.07, 0.08], "Secondary")]),
    ("UpperArmL", "Chest", [-0.285, 0.46, 0], ("box", [0.12, 0.3, 0.12], [0, -0.15, 0]), 1.0, (-70, 70, 60, 60),
     [("UpperArmLMesh", "Cube", [0, -0.15, 0], [0.12, 0.3, 0.12], "Primary")]),
    ("LowerArmL", "UpperArmL", [0, -0.3, 0], ("box", [0.1, 0.28, 0.1], [0, -0.14, 0]), 0.7, (-90, 5, 20, 20),
     [("LowerArmLMesh", "Cube", [0, -0.14, 0], [0.1, 0.28, 0.1], "Secondary")]),
    ("UpperArmR", "Chest", [0.285, 0.46, 0], ("box", [0.12, 0.3, 0.12], [0, -0.15, 0]), 1.0, (-70, 70, 60, 60),
     [("UpperArmRMesh", "Cube", [0, -0.15, 0], [0.12, 0.3, 0.12], "Primary")]),
    ("LowerArmR", "UpperArmR", [0, -0.3, 0], ("box", [0.1, 0.28, 0.1], [0, -0.14, 0]), 0.7, (-90, 5, 20, 20),
     [("LowerArmRMesh", "Cube", [0, -0.14, 0], [0.1, 0.28, 0.1], "Secondary")]),
    ("UpperLegL", "Hips", [-0.095, -0.05, 0], ("box", [0.14, 0.44, 0.14], [0, -0.22, 0]), 2.0, (-80, 30, 25, 25),
     [("UpperLegLMesh", "Cube", [0, -0.22, 0], [0.14, 0.44, 0.14], "Secondary")]),
    ("LowerLegL", "UpperLegL", [0, -0.44, 0], ("box", [0.12, 0.44, 0.12], [0, -0.22, 0]), 1.5, (0, 120, 10, 10),
     [("LowerLegLMesh", "Cube", [0, -0.22, 0], [0.12, 0.44, 0.12], "Secondary"),
      ("FootL", "Cube", [0, -0.42, 0.05], [0.13, 0.06, 0.22], "Primary")]),
    ("UpperLegR", "Hips", [0.095, -0.05, 0], ("box", [0.14, 0.44, 0.14], [0, -0.22, 0]), 2.0, (-80, 30, 25, 25),
     [("UpperLegRMesh", "Cube", [0, -0.22, 0], [0.14, 0.44, 0.14], "Secondary")]),
    ("LowerLegR", "UpperLegR", [0, -0.44, 0], ("box", [0.12, 0.44, 0.12], [0, -0.22, 0]), 1.5, (0, 120, 10, 10),
     [("LowerLegRMesh", "Cube", [0, -0.22, 0], [0.12, 0.44, 0.12], "Secondary"),
      ("FootR", "Cube", [0, -0.42, 0.05], [0.13, 0.06, 0.22], "Primary")]),
]
PATHS = {}
for name, parent, *_ in LIMBS:
    PATHS[name] = name if parent is None else PATHS[parent] + "/" + name

def limb_node(limb, colours, children):
    name, parent, pos, col, mass, limits, meshes = limb
    comps = [{"type": "Rigidbody", "m_mass": mass, "m_drag": 0.1, "m_angularDrag": 0.5}]
    if col[0] == "box":
        comps.append({"type": "BoxCollider", "m_size": col[1], "m_center": col[2]})
    else:
        comps.append({"type": "SphereCollider", "m_radius": col[1], "m_center": col[2]})
    if limits:
        low, high, s1, s2 = limits
        comps.append({"type": "CharacterJoint", "m_connectedBody": "@" + parent.lower(),
                      "m_axis": [1, 0, 0], "m_swingAxis": [0, 0, 1],
                      "m_lowTwistLimit": low, "m_highTwistLimit": high,
                      "m_swing1Limit": s1, "m_swing2Limit": s2})
    kids = []
    for mname, prim, mpos, mscale, part in meshes:
        kids.append({"name": mname, "id": mname.lower(), "position": mpos, "scale": mscale, "components": [
            {"type": "MeshFilter", "m_mesh": "builtin/" + prim},
            {"type": "MeshRenderer", "m_materials": [mat(colours, part)]}]})
    kids += children
    return {"name": name, "id": name.lower(), "layer": "Ragdoll", "position": pos, "components": comps,
            "children": kids}

def model(colours):
    nodes = {}
    for limb in reversed(LIMBS):
        name = limb[0]
        children = [nodes[l[0]] for l in LIMBS if l[1] == name]
        nodes[name] = limb_node(limb, colours, children)
    return {"name": "Model", "id": "model", "position": [0, -0.9, 0],
            "components": [{"type": "Animator", "id": "animator", "m_controller": "anim/Runner.controller.asset.json"}],
            "children": [nodes["Hips"]]}

# A rival's check volume, relative to the runner's centre (which rides 0.9 above the track): from
# the track to just under a raised crusher (whose underside is 3.45 above the track), and from a
# little ahead of the runner's front to a stopping distance beyond, so a crusher coming down, a door
# closing or a bar sweeping into the lane is seen while there is still room to stop in front of it.
# A rival hanging from a bar rides 0.5 higher and so reaches the rival-only markers the levels put
# above the course (see make_levels.py).
CHECK_BOTTOM, CHECK_TOP = -0.75, 1.95
CHECK_NEAR, CHECK_FAR = 0.5, 2.0
CHECK_WIDTH = 3.0
CHECK_CENTRE = [0, (CHECK_BOTTOM + CHECK_TOP) / 2, (CHECK_NEAR + CHECK_FAR) / 2]
CHECK_SIZE = [CHECK_WIDTH, CHECK_TOP - CHECK_BOTTOM, CHECK_FAR - CHECK_NEAR]


def runner(name, colours, player):
    comps = [
        {"type": "Rigidbody", "m_mass": 1, "m_isKinematic": True, "m_constraints": "FreezeRotation"},
        {"type": "CapsuleCollider", "m_radius": 0.3, "m_height": 1.8},
        {"type": "Spline3DMovement", "m_defaultSpeed": 6 if player else 5.5, "m_yPosOffset": 0.9, "m_stopAtEnd": True},
        {"type": "PlayerInput"} if player else {"type": "AIInput"},
        {"type": "Mover", "m_animatorCharacter": "@animator", "m_numLifes": 3 if player else 1},
    ]
    children = [model(colours)]
    root = {"name": name, "layer": "Runner", "components": comps, "children": children}
    if player:
        root["tag"] = "Player"
        comps.append({"type": "Player"})
    else:
        comps.append(display_name(name))
        children.append({"name": "Check", "layer": "AICheck", "position": CHECK_CENTRE, "components": [
            {"type": "BoxCollider", "m_isTrigger": True, "m_size": CHECK_SIZE},
            {"type": "AICheckTrigger"}]})
    return {"kind": "prefab", "root": root}

write("runners/Player.prefab.json", runner("Player", "Player", True))
write("runners/Rival.prefab.json", runner("Rival", "Rival", False))
# Rivals in other colours: the rival template with the materials of its meshes replaced.
for variant in ("RivalBlue", "RivalGreen", "RivalPurple"):
    overrides = {}
    for limb in LIMBS:
        for mname, prim, mpos, mscale, part in limb[6]:
            overrides[mname.lower()] = {"components": {"MeshRenderer": {"m_materials": [mat(variant, part)]}}}
    overrides["root"] = {"components": {"RunnerDisplayName": {k: v for k, v in display_name(variant).items() if k != "type"}}}
    write(f"runners/{variant}.prefab.json",
          {"kind": "prefab", "root": {"prefab": "runners/Rival.prefab.json", "name": variant, "overrides": overrides}})

# ---- clips ----
def curve(keys, loop):
    """keys: list of (time, value) with smooth (Catmull-Rom) tangents. A loop whose last key repeats
    the first value wraps around the cycle; one that ends elsewhere (a full turn) keeps its mean
    slope everywhere; a clip that plays once starts and ends at rest."""
    n = len(keys)
    length = keys[-1][0] - keys[0][0]
    if loop and n > 1 and keys[0][1] != keys[-1][1]:
        slope = (keys[-1][1] - keys[0][1]) / length
        tangents = [slope] * n
    else:
        tangents = []
        for i in range(n):
            if 0 < i < n - 1:
                (tp, vp), (tn, vn) = keys[i - 1], keys[i + 1]
            elif loop and n > 2:
                (tp, vp), (tn, vn) = (keys[-2][0] - length, keys[-2][1]), keys[1]
            else:
                tangents.append(0)
                continue
            tangents.append((vn - vp) / (tn - tp))
    return {"keys": [{"time": round(t, 4), "value": round(v, 4), "inTangent": round(g, 4), "outTangent": round(g, 4)}
                     for (t, v), g in zip(keys, tangents)]}

def cycle(length, values):
    """values spread evenly over a loop; the first is repeated at the end."""
    step = length / len(values)
    keys = [(i * step, v) for i, v in enumerate(values)]
    keys.append((length, values[0]))
    return keys

def clip(name, length, loop, channels):
    curves = []
    for (limb, prop), keys in channels.items():
        if isinstance(keys, (int, float)):
            keys = [(0, keys), (length, keys)]
        curves.append({"path": PATHS[limb], "property": prop, "curve": curve(keys, loop)})
    write(f"anim/runner/{name}.asset.json",
          {"kind": "asset", "type": "AnimationClip", "m_length": length, "m_loop": loop, "m_curves": curves})
    return f"anim/runner/{name}.asset.json"

X, Y, Z, PY = "localEulerAngles.x", "localEulerAngles.y", "localEulerAngles.z", "localPosition.y"

def gait(length, swing, knee, arm, elbow, lean, hipY, bob, kneeBase=10):
    """A running cycle: left leg forward at 0, right leg forward at half the cycle."""
    legL = cycle(length, [-swing, 0, swing, 0])
    legR = cycle(length, [swing, 0, -swing, 0])
    kneeL = cycle(length, [kneeBase, kneeBase + knee * 0.2, kneeBase + knee * 0.45, kneeBase + knee])
    kneeR = cycle(length, [kneeBase + knee * 0.45, kneeBase + knee, kneeBase, kneeBase + knee * 0.2])
    return {
        ("UpperLegL", X): legL, ("UpperLegR", X): legR,
        ("LowerLegL", X): kneeL, ("LowerLegR", X): kneeR,
        ("UpperArmL", X): cycle(length, [arm, 0, -arm, 0]), ("UpperArmR", X): cycle(length, [-arm, 0, arm, 0]),
        ("LowerArmL", X): -elbow, ("LowerArmR", X): -elbow,
        ("Chest", X): lean,
        ("Hips", PY): cycle(length, [hipY - bob, hipY + bob, hipY - bob, hipY + bob]),
    }

clips = {}
clips["Idle"] = clip("Idle", 2.0, True, {
    ("Hips", PY): cycle(2.0, [0.95, 0.94]), ("Chest", X): cycle(2.0, [0, 3]),
    ("UpperArmL", Z): cycle(2.0, [-4, -7]), ("UpperArmR", Z): cycle(2.0, [4, 7]),
    ("LowerArmL", X): -10, ("LowerArmR", X): -10, ("Head", X): cycle(2.0, [0, -4])})
clips["Run"] = clip("Run", 0.6, True, gait(0.6, 35, 80, 30, 70, 10, 0.95, 0.03))
clips["Sprint"] = clip("Sprint", 0.45, True, gait(0.45, 50, 100, 50, 90, 20, 0.93, 0.04))
crouch = gait(0.8, 20, 30, 15, 60, 35, 0.72, 0.015, kneeBase=70)
for side in "LR":
    crouch[("UpperLeg" + side, X)] = [(t, v - 55) for t, v in crouch[("UpperLeg" + side, X)]]
clips["CrouchWalk"] = clip("CrouchWalk", 0.8, True, crouch)
clips["Slide"] = clip("Slide", 0.3, False, {
    ("Hips", PY): [(0, 0.9), (0.3, 0.42)], ("Hips", X): [(0, 0), (0.3, -25)], ("Chest", X): [(0, 0), (0.3, -20)],
    ("UpperLegL", X): [(0, 0), (0.3, -70)], ("UpperLegR", X): [(0, 0), (0.3, -55)],
    ("LowerLegL", X): [(0, 10), (0.3, 5)], ("LowerLegR", X): [(0, 10), (0.3, 60)],
    ("UpperArmL", Z): [(0, 0), (0.3, -60)], ("UpperArmR", Z): [(0, 0), (0.3, 60)],
    ("UpperArmL", X): [(0, 0), (0.3, -30)], ("UpperArmR", X): [(0, 0), (0.3, -30)]})
clips["Jump"] = clip("Jump", 0.5, False, {
    ("UpperLegL", X): [(0, -20), (0.25, -70), (0.5, -50)], ("LowerLegL", X): [(0, 20), (0.25, 90), (0.5, 60)],
    ("UpperLegR", X): [(0, 20), (0.25, 10), (0.5, -10)], ("LowerLegR", X): [(0, 30), (0.25, 70), (0.5, 40)],
    ("UpperArmL", X): [(0, 0), (0.2, -150), (0.5, -130)], ("UpperArmR", X): [(0, 0), (0.2, -150), (0.5, -130)],
    ("UpperArmL", Z): [(0, 0), (0.5, -20)], ("UpperArmR", Z): [(0, 0), (0.5, 20)],
    ("Chest", X): [(0, 10), (0.5, 0)]})
clips["JumpToHang"] = clip("JumpToHang", 0.3, False, {
    ("UpperArmL", X): [(0, -120), (0.3, -175)], ("UpperArmR", X): [(0, -120), (0.3, -175)],
    ("LowerArmL", X): [(0, -30), (0.3, -5)], ("LowerArmR", X): [(0, -30), (0.3, -5)],
    ("UpperLegL", X): [(0, -40), (0.3, -15)], ("UpperLegR", X): [(0, -10), (0.3, 5)],
    ("LowerLegL", X): [(0, 60), (0.3, 30)], ("LowerLegR", X): [(0, 40), (0.3, 20)]})
clips["Hang"] = clip("Hang", 1.6, True, {
    ("UpperArmL", X): -175, ("UpperArmR", X): -175, ("LowerArmL", X): -5, ("LowerArmR", X): -5,
    ("UpperLegL", X): cycle(1.6, [-12, 8]), ("UpperLegR", X): cycle(1.6, [-8, 12]),
    ("LowerLegL", X): cycle(1.6, [20, 35]), ("LowerLegR", X): cycle(1.6, [25, 40]),
    ("Head", X): -10, ("Chest", X): cycle(1.6, [-4, 4])})
clips["Shimmy"] = clip("Shimmy", 0.8, True, {
    ("UpperArmL", X): cycle(0.8, [-175, -165]), ("UpperArmR", X): cycle(0.8, [-165, -175]),
    ("UpperArmL", Z): cycle(0.8, [-10, 5]), ("UpperArmR", Z): cycle(0.8, [-5, 10]),
    ("LowerArmL", X): cycle(0.8, [-5, -25]), ("LowerArmR", X): cycle(0.8, [-25, -5]),
    ("UpperLegL", X): cycle(0.8, [-20, 10]), ("UpperLegR", X): cycle(0.8, [10, -20]),
    ("LowerLegL", X): 30, ("LowerLegR", X): 30, ("Hips", Z): cycle(0.8, [-6, 6])})
clips["Detach"] = clip("Detach", 0.4, False, {
    ("UpperArmL", X): [(0, -175), (0.4, -80)], ("UpperArmR", X): [(0, -175), (0.4, -80)],
    ("UpperLegL", X): [(0, -10), (0.4, -45)], ("UpperLegR", X): [(0, 0), (0.4, -30)],
    ("LowerLegL", X): [(0, 20), (0.4, 60)], ("LowerLegR", X): [(0, 20), (0.4, 40)],
    ("Chest", X): [(0, 0), (0.4, 15)]})
clips["Roll"] = clip("Roll", 0.6, True, {
    ("Hips", X): [(0, 0), (0.15, 90), (0.3, 180), (0.45, 270), (0.6, 360)],
    ("Hips", PY): cycle(0.6, [0.55, 0.5]),
    ("Chest", X): 45, ("Head", X): 30,
    ("UpperLegL", X): -110, ("UpperLegR", X): -110, ("LowerLegL", X): 130, ("LowerLegR", X): 130,
    ("UpperArmL", X): -60, ("UpperArmR", X): -60, ("LowerArmL", X): -90, ("LowerArmR", X): -90})
clips["Dance"] = clip("Dance", 1.0, True, {
    ("Hips", PY): cycle(1.0, [0.95, 0.9, 0.95, 0.9]), ("Hips", Y): cycle(1.0, [-15, 15]),
    ("Chest", Z): cycle(1.0, [6, -6]), ("Head", Z): cycle(1.0, [-10, 10]),
    ("UpperArmL", X): cycle(1.0, [-170, -150]), ("UpperArmR", X): cycle(1.0, [-150, -170]),
    ("UpperArmL", Z): cycle(1.0, [-30, -10]), ("UpperArmR", Z): cycle(1.0, [10, 30]),
    ("LowerArmL", X): cycle(1.0, [-10, -50]), ("LowerArmR", X): cycle(1.0, [-50, -10]),
    ("UpperLegL", X): cycle(1.0, [-25, 0, 0, 0]), ("UpperLegR", X): cycle(1.0, [0, 0, -25, 0]),
    ("LowerLegL", X): cycle(1.0, [40, 5, 5, 5]), ("LowerLegR", X): cycle(1.0, [5, 5, 40, 5])})

# ---- controller: one state per "anim_state" value (walking splits on "speed" into idle and run) ----
STATES = [  # (state, clip, anim_state, speed-scaled)
    ("Idle", "Idle", 0, False), ("Run", "Run", 0, True), ("Hanging", "Hang", 1, False),
    ("Shimmy", "Shimmy", 2, False), ("Sliding", "Slide", 3, False), ("Sprinting", "Sprint", 4, False),
    ("WalkAndCrouch", "CrouchWalk", 5, True), ("Jumping", "Jump", 6, False), ("JumpToHang", "JumpToHang", -4, False),
    ("Detaching", "Detach", -3, False), ("Dancing", "Dance", -2, False), ("Rolling", "Roll", -1, False),
]
RUN_FROM = 0.05  # normalised speed at which standing becomes running
states, anys = [], []
for state, clipname, value, scaled in STATES:
    s = {"name": state, "clip": clips[clipname]}
    if scaled:
        s.update({"speedParameterActive": True, "speedParameter": "speed"})
    states.append(s)
    conds = [{"mode": "Equals", "parameter": "anim_state", "threshold": value}]
    if state == "Idle":
        conds.append({"mode": "Less", "parameter": "speed", "threshold": RUN_FROM})
    elif state == "Run":
        conds.append({"mode": "Greater", "parameter": "speed", "threshold": RUN_FROM})
    duration = 0.08 if state in ("Jumping", "JumpToHang", "Detaching") else 0.15
    anys.append({"destinationState": state, "conditions": conds, "duration": duration})
write("anim/Runner.controller.asset.json", {
    "kind": "asset", "type": "AnimatorController",
    "m_parameters": [{"name": "anim_state", "type": "Int"}, {"name": "speed", "type": "Float"}],
    "m_layers": [{"name": "Base Layer", "defaultState": "Idle", "states": states, "anyStateTransitions": anys}],
})
print("ok")
