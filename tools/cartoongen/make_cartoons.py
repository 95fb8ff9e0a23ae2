#!/usr/bin/env python3
"""Writes the cartoon pages: their scene files, step files and picture recipes.

Every page of the prologue and the epilogue (tools/cartoongen/cartoon_story.py) becomes one
scene file per language, "images/cartoon/<name>_<page>_<kr|en>.csb": panels stacked down the
screen, each sliding in, its characters walking to their places and its words popping up in
balloons, one panel per step of the page's timeline. The steps' frame ranges go to
content/data/cartoon/<name>_<page + 1>.tsv, the pictures' recipes to
content/pictures/cartoon.json (each picture in the preload lists of the cartoons that show
it). The words are texts of the scene files, so each language is laid out by the game's own
font; balloons are sized here from the text. Run it after changing the story and commit what
it writes:

    python3 tools/cartoongen/make_cartoons.py
"""

import json
import math
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from cartoon_story import CARTOONS, FLOOR  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCENES = ROOT / "content/scenes/images/cartoon"
STEPS = ROOT / "content/data/cartoon"
PICTURES = ROOT / "content/pictures/cartoon.json"

LANGUAGES = ("kr", "en")
PANEL_W, PANEL_H = 1120, 660
PANEL_GAP = 30
# Sceneries and frames are drawn at half their shown size.
HALF = 2.0
FONT = "fonts/NanumBarunGothic.ttf"
TITLE_FONT = "fonts/NanumSquareRoundB.ttf"
TEXT_SIZE = 40
LINE_HEIGHT = 1.4  # of the font size, with room to spare
BALLOON_PAD = (56, 44)  # around the text inside a balloon, each side x and y
MAX_TEXT_W = 640
CAPTION_MAX_W = 760
INK = [52, 38, 28]

# Frames of one panel's step.
SLIDE = 18
WALK_FROM, WALK_TO = 8, 32
SAY_AT = 30
POP = (8, 14)
STEP_FRAMES = 62

PIC = "images/cartoon/"

# ---- pictures -------------------------------------------------------------------------------

SCENERY = {
    "hill": {"kind": "stageBackground", "top": "#8fdcff", "bottom": "#fff3c4", "skyline": "hills",
             "land": "#7fd36a", "lights": 6, "stars": False, "seed": 11, "horizon": 0.62},
    "night": {"kind": "stageBackground", "top": "#141c46", "bottom": "#3d4384", "skyline": "hills",
              "land": "#335a3a", "lights": 26, "stars": True, "seed": 12, "horizon": 0.62},
    "fields": {"kind": "stageBackground", "top": "#8fdcff", "bottom": "#fff3c4", "skyline": "hills",
               "land": "#7fd36a", "lights": 14, "stars": False, "seed": 1, "horizon": 0.55},
    "road": {"kind": "stageBackground", "top": "#ffb36b", "bottom": "#ffe7bc", "skyline": "hills",
             "land": "#9acb6a", "lights": 8, "stars": False, "seed": 13, "horizon": 0.6},
    "sky": {"kind": "stageBackground", "top": "#5cc4ff", "bottom": "#e8f8ff", "skyline": "clouds",
            "land": "#ffffff", "lights": 10, "stars": False, "seed": 8, "horizon": 0.85},
    "lands": {"kind": "background", "top": "#9fd8ff", "bottom": "#d8f1ff", "bubbles": 6, "seed": 14},
    "city": {"kind": "stageBackground", "top": "#150f3a", "bottom": "#5a3a9a", "skyline": "planets",
             "land": "#8a6ad8", "lights": 60, "stars": True, "seed": 10, "horizon": 0.6},
    "city_dim": {"kind": "stageBackground", "top": "#0c0a22", "bottom": "#30235a", "skyline": "planets",
                 "land": "#4a3a7a", "lights": 30, "stars": True, "seed": 15, "horizon": 0.6},
    "party": {"kind": "stageBackground", "top": "#1a1f5a", "bottom": "#7a4aa0", "skyline": "hills",
              "land": "#3f7a4a", "lights": 70, "stars": True, "seed": 16, "horizon": 0.62},
    "lab": {"kind": "background", "top": "#ffe6bf", "bottom": "#d9a874", "bubbles": 5, "seed": 17,
            "hills": "#b07a4a"},
    "lab_dark": {"kind": "background", "top": "#3a3050", "bottom": "#1e1a2a", "bubbles": 4, "seed": 18,
                 "hills": "#2a2236"},
    "bedroom": {"kind": "background", "top": "#2a3466", "bottom": "#4a4f8a", "bubbles": 8, "seed": 19,
                "hills": "#6a5a8a"},
    "boom": {"kind": "background", "top": "#ffe36b", "bottom": "#ff7a2a", "bubbles": 14, "seed": 20},
    "ruins": {"kind": "stageBackground", "top": "#c9c2b0", "bottom": "#f2e6cc", "skyline": "hills",
              "land": "#a89a7a", "lights": 4, "stars": False, "seed": 21, "horizon": 0.62},
}


def block(shape, size, fill, outline, face=False, radius=None):
    recipe = {"kind": "block", "shape": shape, "size": [size, size], "fill": fill,
              "outline": outline, "face": face}
    if radius is not None:
        recipe["radius"] = radius
    return recipe


def tile(w, h, radius, fill, outline, width=5):
    return {"kind": "tile", "size": [w, h], "radius": radius, "fill": fill, "outline": outline,
            "outlineWidth": width, "inset": 3}


def icon(name, size, fill):
    return {"kind": "icon", "icon": name, "size": [size, size], "fill": fill}


# The characters' parts, in the dialog characters' colours at the cartoon's size.
PARTS = {
    "quibo_body": block("circle", 200, "#5ab8ff", "#1f5f99", face=True, radius=96),
    "quibo_antenna": tile(16, 80, 8, "#1f5f99", "#123a5e", 3),
    "quibo_tip": block("circle", 48, "#ffe14d", "#b08a10", radius=22),
    "quibo_foot": tile(74, 38, 19, "#2f7fc9", "#123a5e"),
    "hangreen_body": block("circle", 190, "#6fd36a", "#2f7a2b", face=True, radius=92),
    "hangreen_leaf": block("diamond", 64, "#9be35a", "#3d7a1c"),
    "hangreen_cheek": tile(32, 22, 11, "#ff7fa0c8", "#00000000", 0),
    "professor_head": block("circle", 180, "#ffd3a8", "#8a5634", face=True, radius=86),
    "professor_hair": block("circle", 72, "#f2f2f2", "#9a9aa6", radius=34),
    "professor_glasses": icon("glasses", 110, "#34344a"),
    "professor_moustache": tile(70, 22, 11, "#eeeeee", "#8f8f99", 3),
    "professor_coat": tile(200, 140, 50, "#f5f8ff", "#5f6f82", 6),
    "professor_tie": block("diamond", 44, "#e0405a", "#7a1c2c", radius=18),
    "pantryol_body": block("circle", 190, "#ff9a3c", "#7a3b10", face=True, radius=92),
    "pantryol_fuse": tile(20, 66, 9, "#3a2a40", "#1c1420", 3),
    "pantryol_spark": block("star", 54, "#ffd23f", "#b06a10", radius=24),
    "pantryol_foot": tile(66, 34, 17, "#d9701f", "#7a3b10"),
    "lip": tile(40, 26, 12, "#b0304a", "#5c1622", 3),
}

# The twenty inventions in story order, drawn by the baker's invention pictures.
INVENTIONS = ["sundial", "rain_gauge", "abacus", "paper", "turtle_ship", "compass", "metal_type",
              "printing_press", "pendulum_clock", "telescope", "hot_air_balloon", "steam_engine",
              "battery", "light_bulb", "phonograph", "telephone", "bicycle", "airplane",
              "television", "computer"]

PROPS = {
    "pedestal": tile(150, 110, 14, "#c9a77a", "#6b4a2a", 6),
    "museum_hall": tile(420, 240, 24, "#f4ead8", "#8a6a4a", 8),
    "museum_roof": block("triangle", 460, "#d8644a", "#7a2c1c", radius=215),
    "museum_door": tile(90, 130, 40, "#8a5a3a", "#4a2c1a", 5),
    "museum_column": tile(34, 200, 10, "#ffffff", "#8a6a4a", 4),
    "moon": block("circle", 130, "#fff4c2", "#d8c27a", radius=62),
    "blast": block("star", 320, "#ffcf3a", "#e0561b", radius=150),
    "smoke": block("circle", 170, "#e4e0dc", "#9a948e", radius=82),
    "spark_big": block("star", 90, "#ffe14d", "#e07a10", radius=40),
    "fuse_line": tile(230, 16, 8, "#3a2a40", "#1c1420", 3),
    "leaf": block("diamond", 90, "#9be35a", "#3d7a1c"),
    "dot": block("circle", 110, "#ffffff", "#5a5a6a", radius=52),
    "shelf": tile(1080, 36, 16, "#b07a4a", "#6b4a2a", 6),
    "bulb": icon("bulb", 150, "#ffe14d"),
    "firework": block("star", 150, "#ffffff", "#ffffff", radius=70),
    "tear": block("diamond", 34, "#8fd8ff", "#2f7fc9", radius=14),
}
PROPS.update({"inv_" + code: {"kind": "invention", "invention": code, "size": [140, 140]}
              for code in INVENTIONS})

UI = {
    "balloon": {"kind": "panel", "size": [160, 160], "fill": "#ffffff", "outline": "#3a2a1a",
                "radius": 56, "outlineWidth": 8},
    "caption": {"kind": "panel", "size": [160, 160], "fill": "#fff1b8", "outline": "#8a6a1a",
                "radius": 22, "outlineWidth": 6},
    "tail": block("triangle", 70, "#ffffff", "#3a2a1a", radius=30),
    "frame": {"kind": "ring", "size": [PANEL_W // 2, PANEL_H // 2], "outline": "#2a2420",
              "width": 6, "radius": 14},
}

TOUCH_HINT = {
    "touch_ring": {"kind": "ring", "size": [130, 130], "outline": "#ffffff", "width": 8, "radius": 65},
    "touch_arrow": block("triangle", 70, "#ffe14d", "#8a5410", radius=30),
}
SKIP = {"kind": "button", "size": [220, 100], "fill": "#ffb13d", "outline": "#8a5410",
        "radius": 46, "label": "SKIP", "labelSize": 44}


def pic(key):
    return PIC + key + ".png"


# ---- characters -----------------------------------------------------------------------------

def sprite(name, key, x, y, **extra):
    node = {"type": "sprite", "name": name, "picture": pic(key), "position": [x, y]}
    node.update(extra)
    return node


def character(who, name):
    """A character's node: its origin at the feet, facing right."""
    parts = []
    if who == "quibo":
        parts = [
            sprite(name + "_footL", "quibo_foot", -46, 14), sprite(name + "_footR", "quibo_foot", 46, 14),
            sprite(name + "_antenna", "quibo_antenna", 0, 226, z=-1),
            sprite(name + "_tip", "quibo_tip", 0, 268),
            sprite(name + "_body", "quibo_body", 0, 120, children=[
                sprite(name + "_lip", "lip", 100, 50)]),
        ]
    elif who == "hangreen":
        parts = [
            sprite(name + "_leafL", "hangreen_leaf", -34, 214, rotation=-35, z=-1),
            sprite(name + "_leafR", "hangreen_leaf", 34, 218, rotation=30, z=-1),
            sprite(name + "_body", "hangreen_body", 0, 106, children=[
                sprite(name + "_cheekL", "hangreen_cheek", 44, 82),
                sprite(name + "_cheekR", "hangreen_cheek", 146, 82),
                sprite(name + "_lip", "lip", 95, 48)]),
        ]
    elif who == "professor":
        parts = [
            sprite(name + "_coat", "professor_coat", 0, 86, children=[
                sprite(name + "_tie", "professor_tie", 100, 100)]),
            sprite(name + "_hairL", "professor_hair", -86, 250, z=-1),
            sprite(name + "_hairR", "professor_hair", 86, 250, z=-1),
            sprite(name + "_head", "professor_head", 0, 232, children=[
                sprite(name + "_glasses", "professor_glasses", 90, 100),
                sprite(name + "_moustache", "professor_moustache", 90, 56),
                sprite(name + "_lip", "lip", 90, 36, scale=0.8)]),
        ]
    elif who == "pantryol":
        parts = [
            sprite(name + "_footL", "pantryol_foot", -44, 14), sprite(name + "_footR", "pantryol_foot", 44, 14),
            sprite(name + "_fuse", "pantryol_fuse", 30, 220, rotation=20, z=-1),
            sprite(name + "_spark", "pantryol_spark", 46, 262),
            sprite(name + "_body", "pantryol_body", 0, 112, children=[
                sprite(name + "_lip", "lip", 95, 50)]),
        ]
    else:
        raise SystemExit("unknown character " + who)
    return {"type": "node", "name": name, "children": parts}


def character_height(who):
    return {"quibo": 290, "hangreen": 260, "professor": 310, "pantryol": 290}[who]


def character_pictures(who):
    return [k for k in PARTS if k.startswith(who + "_")] + ["lip"]


# ---- props ----------------------------------------------------------------------------------

def land_names():
    """LAND_0..LAND_9 of the localization table, as (Korean, English)."""
    names = {}
    for line in (ROOT / "content/text/localization.tsv").read_text(encoding="utf-8").splitlines():
        cells = line.split("\t")
        if len(cells) >= 3 and cells[0].startswith("LAND_") and cells[0][5:].isdigit():
            names[int(cells[0][5:])] = (cells[1], cells[2])
    return [names[i] for i in range(10)]


def prop(key, name, x, y, scale, language):
    """A prop's node and the picture keys it uses."""
    if key.startswith("pedestal_"):
        thing = key.split("_", 1)[1]
        node = {"type": "node", "name": name, "position": [x, y], "scale": scale, "children": [
            sprite(name + "_stand", "pedestal", 0, 55), sprite(name + "_thing", "inv_" + thing, 0, 170)]}
        return node, ["pedestal", "inv_" + thing]
    if key.startswith("flying_"):
        thing = key.split("_", 1)[1]
        return sprite(name, "inv_" + thing, x, y, scale=scale), ["inv_" + thing]
    if key in ("museum", "museum_ruin"):
        ruin = key == "museum_ruin"
        children = [sprite(name + "_hall", "museum_hall", 0, 0)]
        for i, cx in enumerate((-150, -50, 50, 150)):
            if not ruin or i % 2 == 0:
                children.append(sprite(name + "_col%d" % i, "museum_column", cx, 0,
                                       rotation=(12 if ruin else 0)))
        children.append(sprite(name + "_door", "museum_door", 0, -55))
        children.append(sprite(name + "_roof", "museum_roof", 0 if not ruin else 40, 190,
                               scaleY=0.45, rotation=(-14 if ruin else 0)))
        used = ["museum_hall", "museum_column", "museum_door", "museum_roof"]
        return {"type": "node", "name": name, "position": [x, y], "scale": scale,
                "children": children}, used
    if key == "spark":
        node = {"type": "node", "name": name, "position": [x, y], "scale": scale, "children": [
            sprite(name + "_fuse", "fuse_line", -105, -14, rotation=-8),
            sprite(name + "_star", "spark_big", 40, -2)]}
        return node, ["fuse_line", "spark_big"]
    if key == "lands":
        # The ten lands, each a dot in its map colour over its name, in two rows.
        colours = [[127, 211, 106], [232, 184, 106], [159, 143, 216], [79, 182, 224],
                   [201, 138, 106], [122, 92, 200], [216, 154, 184], [240, 240, 255],
                   [42, 179, 176], [138, 106, 216]]
        children = []
        for i, (colour, words) in enumerate(zip(colours, land_names())):
            row, col = divmod(i, 5)
            lx, ly = -440 + col * 220, 70 - row * 200
            children.append(sprite("%s_land%d" % (name, i), "dot", lx, ly, color=colour, scale=0.8))
            children.append(text_node("%s_name%d" % (name, i), words[0 if language == "kr" else 1],
                                      28, [210, 80], position=[lx, ly - 86]))
        return {"type": "node", "name": name, "position": [x, y], "children": children}, ["dot"]
    if key == "shelf":
        # All twenty inventions home again, in two rows of ten.
        children = [sprite(name + "_board", "shelf", 0, -80), sprite(name + "_board2", "shelf", 0, 90)]
        for i, code in enumerate(INVENTIONS):
            row, col = divmod(i, 10)
            children.append(sprite("%s_inv%d" % (name, i), "inv_" + code, -477 + col * 106,
                                   -10 + (1 - row) * 170 - 0, scale=0.72))
        used = ["shelf"] + ["inv_" + code for code in INVENTIONS]
        return {"type": "node", "name": name, "position": [x, y], "children": children}, used
    if key == "firework":
        colours = [[255, 120, 160], [255, 220, 90], [120, 220, 255]]
        node = sprite(name, "firework", x, y, scale=scale, color=colours[(x // 50) % 3])
        return node, ["firework"]
    if key in PROPS:
        return sprite(name, key, x, y, scale=scale), [key]
    raise SystemExit("unknown prop " + key)


# ---- words ----------------------------------------------------------------------------------

def char_width(c, size):
    if ord(c) >= 0x1100:
        return size * 1.05
    if c == " ":
        return size * 0.32
    if c in "il.,'!|:;":
        return size * 0.32
    if c.isupper() or c in "mwMW?":
        return size * 0.72
    return size * 0.56


def wrap(text, size, width):
    """The lines a greedy wrap at spaces (Korean too) would give, and their widest width."""
    lines, line = [], ""
    for word in text.split(" "):
        trial = word if not line else line + " " + word
        if sum(char_width(c, size) for c in trial) <= width or not line:
            line = trial
        else:
            lines.append(line)
            line = word
    lines.append(line)
    widest = max(sum(char_width(c, size) for c in l) for l in lines)
    return lines, widest


def text_node(name, text, size, area, colour=INK, font=FONT, position=None):
    node = {"type": "text", "name": name, "text": text, "font": font, "fontSize": size,
            "textColor": colour, "areaSize": area, "hAlign": "center", "vAlign": "center"}
    if position is not None:
        node["position"] = position
    return node


def broken_lines(text, max_w):
    """`text` broken at spaces into as few lines as fit `max_w`, as evenly long as can be (the
    engine would otherwise break Korean words anywhere), and the widest line's width."""
    lines, widest = wrap(text, TEXT_SIZE, max_w)
    width = widest
    while width > TEXT_SIZE:
        narrower, narrower_widest = wrap(text, TEXT_SIZE, width - 10)
        if len(narrower) != len(lines) or narrower_widest > width - 10:
            break
        lines, widest, width = narrower, narrower_widest, width - 10
    return lines, widest


def words_box(text, max_w):
    """The text with its line breaks, and the area it is laid out in."""
    lines, widest = broken_lines(text, max_w)
    area_w = math.ceil(widest * 1.1) + 24
    area_h = math.ceil(len(lines) * TEXT_SIZE * LINE_HEIGHT) + 10
    return "\n".join(lines), area_w, area_h


def balloon(name, text, kind, centre, tail_to=None):
    """A balloon (or a caption box) holding `text`, centred at `centre`."""
    max_w = CAPTION_MAX_W if kind == "caption" else MAX_TEXT_W
    text, area_w, area_h = words_box(text, max_w)
    w, h = area_w + 2 * BALLOON_PAD[0], area_h + 2 * BALLOON_PAD[1]
    x = centre[0] if centre[0] is not None else 0
    x = max(-PANEL_W / 2 + 30 + w / 2, min(PANEL_W / 2 - 30 - w / 2, x))
    y = centre[1] - h / 2 if kind == "caption" else centre[1]
    children = [text_node(name + "_text", text, TEXT_SIZE, [area_w, area_h],
                          position=[w / 2, h / 2])]
    node = {"type": "imageView", "name": name, "picture": pic(kind), "scale9": True,
            "capInsets": [60, 60, 40, 40], "size": [w, h], "position": [round(x), round(y)],
            "children": children}
    nodes = []
    if tail_to is not None:
        # The tail points down at the speaker's head, tucked under the balloon's edge.
        tx = max(x - w / 2 + 70, min(x + w / 2 - 70, tail_to))
        nodes.append({"type": "sprite", "name": name + "_tail", "picture": pic("tail"),
                      "position": [round(tx), round(y - h / 2 - 18)], "rotation": 180,
                      "scaleX": 0.7})
    nodes.append(node)
    return nodes, (w, h)


# ---- timelines ------------------------------------------------------------------------------

class Tracks:
    def __init__(self):
        self.tracks = {}

    def key(self, node, prop_name, frame, value, tween=True):
        frames = self.tracks.setdefault((node, prop_name), [])
        entry = {"frame": frame, "value": value}
        if not tween:
            entry["tween"] = False
        frames.append(entry)

    def pop_in(self, node, at, scale=1.0):
        self.key(node, "visible", 0, False)
        self.key(node, "visible", at, True)
        self.key(node, "scale", 0, 0.2 * scale)
        self.key(node, "scale", at, 0.2 * scale)
        self.key(node, "scale", at + POP[0], 1.1 * scale)
        self.key(node, "scale", at + POP[1], scale)

    def as_json(self):
        out = []
        for (node, prop_name), frames in self.tracks.items():
            frames.sort(key=lambda f: f["frame"])
            out.append({"node": node, "property": prop_name, "frames": frames})
        return out


def pose_motion(tracks, name, pose, start, end, x):
    """How a standing character moves while its panel's words are up."""
    if pose == "happy":
        for hop in range(2):
            at = start + hop * 14
            tracks.key(name, "position", at, [x, FLOOR])
            tracks.key(name, "position", at + 7, [x, FLOOR + 40])
            tracks.key(name, "position", at + 14, [x, FLOOR])
    elif pose == "sad":
        tracks.key(name, "rotation", start, 0)
        tracks.key(name, "rotation", start + 12, -7)
    if pose in ("talk", "happy", "smile"):
        lip = name + "_lip"
        for i, frame in enumerate(range(start, end, 6)):
            tracks.key(lip, "scale", frame, 1.0 if i % 2 == 0 else 0.55)
        tracks.key(lip, "scale", end, 1.0)


def prop_motion(tracks, key, node, index, start):
    """How a prop comes into its panel: inventions fly in turning, the leaf drifts down, a
    blast or a firework bursts, the bulbs pop up one by one, a spark flickers."""
    name, (x, y) = node["name"], node["position"]
    scale = node.get("scale", 1.0)
    if key.startswith("flying_"):
        tracks.key(name, "position", 0, [x - 320, y - 260])
        tracks.key(name, "position", start + 8 + index * 5, [x - 320, y - 260])
        tracks.key(name, "position", start + 40 + index * 5, [x, y])
        tracks.key(name, "rotation", start + 8 + index * 5, -300)
        tracks.key(name, "rotation", start + 40 + index * 5, 0)
    elif key == "leaf":
        tracks.key(name, "position", 0, [x - 460, y + 140])
        tracks.key(name, "position", start + 6, [x - 460, y + 140])
        tracks.key(name, "position", start + 24, [x - 220, y + 20])
        tracks.key(name, "position", start + 44, [x, y])
        for i, frame in enumerate(range(start + 6, start + 50, 11)):
            tracks.key(name, "rotation", frame, 25 if i % 2 == 0 else -25)
        tracks.key(name, "rotation", start + 50, 0)
    elif key in ("blast", "firework", "bulb", "smoke"):
        tracks.pop_in(name, start + 10 + index * 6, scale)
    elif key == "spark":
        star = name + "_star"
        for i, frame in enumerate(range(start, start + STEP_FRAMES, 5)):
            tracks.key(star, "scale", frame, 1.0 if i % 2 == 0 else 1.35)


def build_panel(panel, index, y, start, language, tracks, used):
    """The node of panel `index` at height `y`, its step starting at frame `start`."""
    name = "panel%d" % index
    ln = 0 if language == "kr" else 1
    children = [sprite(name + "_scenery", panel["scene"], 0, 0, scale=HALF)]
    used.add(panel["scene"])
    for i, (key, px, py, scale) in enumerate(panel.get("props", [])):
        node, pics = prop(key, "%s_prop%d" % (name, i), px, py, scale, language)
        children.append(node)
        used.update(pics)
        prop_motion(tracks, key, node, i, start)
    cast_nodes = []
    for i, (who, cx, facing, walk_dx, pose) in enumerate(panel.get("cast", [])):
        cname = "%s_%s%d" % (name, who, i)
        node = character(who, cname)
        if pose == "sad":
            # A tear on the cheek, under the eye nearer the front.
            body = next(c for c in node["children"] if c["name"].endswith(("_body", "_head")))
            body.setdefault("children", []).append(sprite(cname + "_tear", "tear", 128, 70))
            used.add("tear")
        node["position"] = [cx + walk_dx, FLOOR]
        if facing < 0:
            node["scaleX"] = -1
        cast_nodes.append(node)
        used.update(character_pictures(who))
        tracks.key(cname, "position", 0, [cx + walk_dx, FLOOR])
        tracks.key(cname, "position", start + WALK_FROM, [cx + walk_dx, FLOOR])
        tracks.key(cname, "position", start + WALK_TO, [cx, FLOOR])
        pose_motion(tracks, cname, pose, start + WALK_TO + 2, start + STEP_FRAMES - 6, cx)
    children.extend(cast_nodes)
    if "caption" in panel:
        nodes, _ = balloon(name + "_caption", panel["caption"][ln], "caption",
                           (None, PANEL_H / 2 - 24))
        # A caption hugs the top-left corner.
        box = nodes[-1]
        box["position"][0] = round(-PANEL_W / 2 + 24 + box["size"][0] / 2)
        children.extend(nodes)
        tracks.pop_in(box["name"], start + 10)
        used.add("caption")
    for i, (speaker, text_kr, text_en) in enumerate(panel.get("say", [])):
        who, cx = panel["cast"][speaker][0], panel["cast"][speaker][1]
        top = FLOOR + character_height(who)
        text = text_kr if ln == 0 else text_en
        _, (w, h) = balloon("probe", text, "balloon", (0, 0))
        cy = min(PANEL_H / 2 - 20 - h / 2, top + 40 + h / 2)
        # Stand the balloon beside the speaker's head when it would cover it.
        bx = cx
        if cy - h / 2 < top:
            bx = cx + (w / 2 + 80 if cx <= 0 else -(w / 2 + 80))
        nodes, _ = balloon("%s_say%d" % (name, i), text, "balloon", (bx, cy), tail_to=cx)
        children.extend(nodes)
        for node in nodes:
            tracks.pop_in(node["name"], start + SAY_AT + i * 20, node.get("scale", 1.0))
        used.update(("balloon", "tail"))
    if "shout" in panel:
        word = panel["shout"][ln]
        size = 200 if len(word) <= 5 else 150
        shout = text_node(name + "_shout", word, size, [PANEL_W - 80, PANEL_H - 120],
                          colour=[255, 255, 255], font=TITLE_FONT, position=[0, 0])
        shout["outlineColor"] = [120, 40, 20]
        shout["outlineWidth"] = 8
        children.append(shout)
        tracks.pop_in(shout["name"], start + 16)
    children.append(sprite(name + "_frame", "frame", 0, 0, scale=HALF))
    used.add("frame")
    # The panel slides in from alternate sides.
    side = -1 if index % 2 else 1
    off = [side * 1400, y]
    tracks.key(name, "visible", 0, False)
    tracks.key(name, "visible", start, True)
    tracks.key(name, "position", 0, off)
    tracks.key(name, "position", start, off)
    tracks.key(name, "position", start + SLIDE, [-side * 20, y])
    tracks.key(name, "position", start + SLIDE + 6, [0, y])
    return {"type": "node", "name": name, "position": off, "visible": False, "children": children}


def panel_frames(panel):
    extra = max(0, len(panel.get("say", [])) - 1) * 20
    return STEP_FRAMES + extra


def build_page(cartoon, number, panels, language, used):
    tracks = Tracks()
    count = len(panels)
    total_h = count * PANEL_H + (count - 1) * PANEL_GAP
    children, steps, frame = [], [], 0
    for i, panel in enumerate(panels):
        y = total_h / 2 - PANEL_H / 2 - i * (PANEL_H + PANEL_GAP)
        children.append(build_panel(panel, i + 1, round(y), frame, language, tracks, used))
        length = panel_frames(panel)
        steps.append(("panel%d" % (i + 1), frame, frame + length))
        frame += length
    scene = {"version": 1,
             "root": {"type": "node", "name": "%s_%d" % (cartoon, number), "children": children},
             "timeline": {"duration": frame, "tracks": tracks.as_json()}}
    return scene, steps


def touch_hint():
    tracks = Tracks()
    tracks.key("touchRing", "scale", 0, 0.8)
    tracks.key("touchRing", "scale", 30, 1.15)
    tracks.key("touchRing", "scale", 60, 0.8)
    tracks.key("touchRing", "opacity", 0, 255)
    tracks.key("touchRing", "opacity", 30, 90)
    tracks.key("touchRing", "opacity", 60, 255)
    tracks.key("touchArrow", "position", 0, [0, 0])
    tracks.key("touchArrow", "position", 30, [14, 0])
    tracks.key("touchArrow", "position", 60, [0, 0])
    return {"version": 1, "root": {"type": "node", "name": "touch", "children": [
        sprite("touchRing", "touch_ring", 0, 0), sprite("touchArrow", "touch_arrow", 0, 0, rotation=90)]},
        "timeline": {"duration": 60, "tracks": tracks.as_json()}}


def write_json(path, data, compact=False):
    path.parent.mkdir(parents=True, exist_ok=True)
    text = json.dumps(data, ensure_ascii=False, indent=None if compact else 1)
    path.write_text(text + "\n", encoding="utf-8")


def main():
    used_by = {}  # picture key -> screens
    for cartoon, pages in CARTOONS.items():
        for number, panels in enumerate(pages):
            for language in LANGUAGES:
                used = set()
                scene, steps = build_page(cartoon, number, panels, language, used)
                write_json(SCENES / ("%s_%d_%s.csb" % (cartoon, number, language)), scene)
                for key in used | {"touch_ring", "touch_arrow", "btn_skip_new"}:
                    used_by.setdefault(key, set()).add("%s_%s" % (cartoon, language))
            rows = ["unused1\tstartFrame\tendFrame"]
            rows += ["%s\t%d\t%d" % step for step in steps]
            (STEPS / ("%s_%d.tsv" % (cartoon, number + 1))).write_text("\n".join(rows) + "\n")
    write_json(SCENES / "touch.csb", touch_hint())
    recipes = {}
    for group in (PARTS, PROPS, UI, TOUCH_HINT):
        clash = set(group) & set(SCENERY)
        if clash:
            raise SystemExit("picture names used twice: " + ", ".join(sorted(clash)))
    recipes.update({k: dict(v, size=[PANEL_W // 2, PANEL_H // 2]) for k, v in SCENERY.items()})
    recipes.update(PARTS)
    recipes.update(PROPS)
    recipes.update(UI)
    recipes.update(TOUCH_HINT)
    recipes["btn_skip_new"] = SKIP
    order = ["worldmap", "game", "prologue_kr", "prologue_en", "epilogue_kr", "epilogue_en"]
    pictures = []
    for key, recipe in recipes.items():
        if key not in used_by:
            continue
        entry = {"name": pic(key)}
        entry.update(recipe)
        entry["screens"] = [s for s in order if s in used_by[key]]
        pictures.append(entry)
    lines = ",\n    ".join(json.dumps(p, ensure_ascii=False) for p in pictures)
    PICTURES.write_text('{\n  "pictures": [\n    ' + lines + "\n  ]\n}\n", encoding="utf-8")


if __name__ == "__main__":
    main()
