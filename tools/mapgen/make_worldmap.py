#!/usr/bin/env python3
"""Writes the world map's scene file and its background tiles' recipes.

The map is 100 stages along one winding road, ten lands high; the scene and the tiles under
it must agree on where the road runs, so both come from the path computed here. Run it after
changing the path and commit what it writes:

    python3 tools/mapgen/make_worldmap.py
"""

import json
import math
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCENE = ROOT / "content/scenes/images/worldmap/node_worldmap.csb"
TILES = ROOT / "content/pictures/worldmap_tiles.json"

WIDTH = 1200
LAND_HEIGHT = 1300
LANDS = 10
STAGES = 100
# Each land's first stage sits this far above its lower edge, the others follow at a step;
# the gap across a land boundary leaves room for the land's lock on the road.
FIRST_RISE = 170
STEP = 112
# The road zigzags across the map and back every PERIOD stages.
PERIOD = 8.0
SWING = 380
SCREEN_HEIGHT = 2600
# The tiles' pictures are three quarters of their shown size (see the mapTile kind).
TILE_PIXELS = (900, 975)
TILE_SCALE = WIDTH / TILE_PIXELS[0]
# The clouds' pictures are half their shown size, and a little wider than the map.
CLOUD_SCALE = (2.3, 2.2)

# The lands' looks, matching their stage backdrops: sky, ground, road and landmark colours.
LANDS_LOOK = [
    {"skyline": "hills", "top": "#bff0a0", "bottom": "#8fdc72", "prop": "#5aa344", "road": "#f6e7b8"},
    {"skyline": "pyramids", "top": "#ffe6a8", "bottom": "#f0c878", "prop": "#c8944a", "road": "#fff4d6"},
    {"skyline": "towers", "top": "#d8ccff", "bottom": "#a5c87a", "prop": "#7a6ab0", "road": "#f4ecff"},
    {"skyline": "sails", "top": "#9fe4ff", "bottom": "#f0d890", "prop": "#3a8fc0", "road": "#fff8e0"},
    {"skyline": "chimneys", "top": "#ffd0a8", "bottom": "#b8a08a", "prop": "#8a5e48", "road": "#f2e2cc"},
    {"skyline": "city", "top": "#4a3f9a", "bottom": "#5a4fb0", "prop": "#2c2670", "road": "#c8bff0"},
    {"skyline": "masts", "top": "#ffd6e6", "bottom": "#9ed68a", "prop": "#b87898", "road": "#fff0f6"},
    {"skyline": "clouds", "top": "#bfe8ff", "bottom": "#8fdc7a", "prop": "#ffffff", "road": "#ffffff"},
    {"skyline": "chips", "top": "#8ff0dc", "bottom": "#64d8b8", "prop": "#1a7a78", "road": "#e0fff6"},
    {"skyline": "planets", "top": "#2a1f5a", "bottom": "#6a5ab0", "prop": "#b89aff", "road": "#d8ccff"},
]


def stage_position(j):
    land, k = divmod(j, 10)
    y = land * LAND_HEIGHT + FIRST_RISE + STEP * k
    # A zigzag keeps an even step between neighbours (a sine would crowd them at its turns); with
    # an even period the turns fall on stages.
    phase = (j / PERIOD + 0.25) % 1.0
    x = WIDTH / 2 + SWING * (4 * abs(phase - 0.5) - 1)
    return [round(x, 1), float(y)]


def lerp(a, b, t):
    return [round(a[0] + (b[0] - a[0]) * t, 1), round(a[1] + (b[1] - a[1]) * t, 1)]


def lock_position(k):
    """Between the last stage of land k and the first of land k + 1."""
    return lerp(stage_position(10 * k + 9), stage_position(10 * k + 10), 0.5)


def stage_nodes():
    nodes = []
    for j in range(STAGES):
        nodes.append({"file": "images/worldmap/node_stage.csb", "name": "stage_%d" % j,
                      "position": stage_position(j)})
    return nodes


def dots():
    nodes = []
    for k in range(STAGES - 1):
        a, b = stage_position(k), stage_position(k + 1)
        crossing = k % 10 == 9
        # Across a land boundary the lock stands mid-way, so the dots keep clear of it.
        ts = (0.22, 0.78) if crossing else (1 / 3, 2 / 3)
        for i, t in enumerate(ts):
            nodes.append({"type": "sprite", "name": "dot_%d" % (2 * k + i),
                          "picture": "images/worldmap/dot.png", "position": lerp(a, b, t)})
    return nodes


def locks(file, name, visible):
    nodes = []
    for k in range(LANDS - 1):
        node = {"file": file, "name": "%s_%d" % (name, k), "position": lock_position(k)}
        if not visible:
            node["visible"] = False
        nodes.append(node)
    return nodes


def hidden_clouds():
    """Each land from 1 on lies under three bands of cloud named after it."""
    nodes = []
    for n in range(1, LANDS):
        base = n * LAND_HEIGHT
        for i, (y, picture, flip) in enumerate(
                [(base + 230, "cloud_cover_0", False), (base + 650, "cloud_cover_1", True),
                 (base + 1070, "cloud_cover_0", True)]):
            nodes.append({"type": "sprite", "name": "land_%d" % n,
                          "picture": "images/worldmap/%s.png" % picture,
                          "position": [WIDTH / 2, y], "flipX": flip,
                          "scaleX": CLOUD_SCALE[0], "scaleY": CLOUD_SCALE[1]})
    return nodes


def land_labels():
    nodes = []
    for n in range(LANDS):
        # The sign stands by the land's second and third stages, on the side the road
        # leaves free there.
        y = n * LAND_HEIGHT + FIRST_RISE + STEP * 1.5
        road = (stage_position(10 * n + 1)[0] + stage_position(10 * n + 2)[0]) / 2
        x = 880 if road < WIDTH / 2 else 320
        nodes.append({"type": "sprite", "name": "LAND_%d" % n,
                      "picture": "images/worldmap/land_sign.png",
                      "position": [x, y],
                      "children": [{"type": "text", "name": "text", "text": "LAND_%d" % n,
                                    "font": "fonts/NanumSquareRoundB.ttf", "fontSize": 34,
                                    "textColor": [255, 255, 255], "outlineColor": [90, 60, 30],
                                    "outlineWidth": 4, "areaSize": [410, 90],
                                    "hAlign": "center", "vAlign": "center",
                                    "position": [230, 70]}]})
    return nodes


def tiles():
    return [{"type": "sprite", "name": "tile_%d" % n,
             "picture": "images/worldmap/map_%d.png" % n, "anchor": [0, 0],
             "position": [0, n * LAND_HEIGHT], "scale": TILE_SCALE} for n in range(LANDS)]


def main_buttons():
    def button(name, tag, picture, x):
        return {"type": "button", "name": name, "tag": tag,
                "normal": "images/worldmap/%s_nor.png" % picture,
                "pressed": "images/worldmap/%s_sel.png" % picture,
                "position": [x, 110]}
    return [button("button_Option", 2, "btn_option", -500),
            button("button_Invention", 3, "btn_invention", 340),
            button("button_Shop", 4, "btn_shop", 500)]


def scene():
    inner = STAGES and LANDS * LAND_HEIGHT
    scroll = {"type": "scrollView", "name": "scrollView", "anchor": [0, 0],
              "position": [-WIDTH / 2, 0], "size": [WIDTH, SCREEN_HEIGHT],
              "innerSize": [WIDTH, inner], "clip": True,
              "children": [
                  {"type": "node", "name": "node_Map", "children": tiles()},
                  {"type": "node", "name": "node_Land", "children": land_labels()},
                  {"type": "node", "name": "node_Dots", "children": dots()},
                  {"type": "node", "name": "node_Stage", "children": stage_nodes()},
                  {"type": "node", "name": "node_Hidden_Cloud", "children": hidden_clouds()},
                  {"type": "node", "name": "node_Lock",
                   "children": locks("images/worldmap/lock.csb", "lock", True)},
                  {"type": "node", "name": "node_Lock_Open",
                   "children": locks("images/worldmap/lock_open.csb", "lock_open", False)},
              ]}
    return {"version": 1,
            "root": {"type": "node", "name": "node_worldmap", "children": [
                {"type": "node", "name": "spriteBG", "children": [
                    scroll,
                    {"type": "node", "name": "node_Buttons", "z": 5,
                     "children": main_buttons()}]}]}}


def tile_recipes():
    recipes = []
    for n in range(LANDS):
        look = LANDS_LOOK[n]
        low, high = n * LAND_HEIGHT, (n + 1) * LAND_HEIGHT
        # The road through this tile, with one stage either side so it runs off the edges.
        road = [stage_position(j) for j in range(max(0, 10 * n - 1), min(STAGES, 10 * n + 11))]
        if n == 0:
            road.insert(0, [stage_position(0)[0], -40.0])
        if n == LANDS - 1:
            road.append([stage_position(STAGES - 1)[0], high + 60.0])
        local = [[p[0], round(high - p[1], 1)] for p in road]  # picture rows run downwards
        recipes.append({"name": "images/worldmap/map_%d.png" % n, "kind": "mapTile",
                        "size": [TILE_PIXELS[0], TILE_PIXELS[1]],
                        "design": [WIDTH, LAND_HEIGHT], "top": look["top"],
                        "bottom": look["bottom"], "skyline": look["skyline"],
                        "propColor": look["prop"], "road": look["road"], "path": local,
                        "seed": n + 1, "night": n in (5, 9), "screens": ["worldmap"]})
    return {"pictures": recipes}


def check_path():
    pts = [stage_position(j) for j in range(STAGES)]
    for a in range(STAGES):
        for b in range(a + 1, STAGES):
            d = math.dist(pts[a], pts[b])
            assert d >= 150, (a, b, d)
    for p in pts:
        assert 110 <= p[0] <= WIDTH - 110, p


def write(path, data, compact_lists=True):
    text = json.dumps(data, ensure_ascii=False, indent=1)
    path.write_text(text + "\n", encoding="utf-8")


if __name__ == "__main__":
    check_path()
    write(SCENE, scene())
    write(TILES, tile_recipes())
