#!/usr/bin/env python3
"""Writes the card pairing game's and the invention jigsaw's content from one description:
the pictures (content/pictures/pairing.json, puzzlegame.json), the scene files
(content/scenes/images/minigame/, content/scenes/images/puzzlegame/) and their sounds
(content/sound/minigames.json). Run it after a change here and commit what it writes.

The jigsaw's four pieces are cut from the land's invention picture as a pinwheel around its
centre, and each piece picture is centred on the point where the game puts that piece, so
a piece lies exactly in its place when it has snapped there."""

import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTENT = os.path.join(ROOT, "content")

# Story order: land L gives inventions 2L and 2L+1; 2L+1 is the land's jigsaw.
INVENTIONS = ["sundial", "rain_gauge", "abacus", "paper", "turtle_ship", "compass", "metal_type",
              "printing_press", "pendulum_clock", "telescope", "hot_air_balloon", "steam_engine",
              "battery", "light_bulb", "phonograph", "telephone", "bicycle", "airplane",
              "television", "computer"]
LAND_COLOURS = ["#7ed957", "#3fae5a", "#3aa7e0", "#d9a14a", "#5b5fd6", "#c7663b", "#f2c230",
                "#9b6bd6", "#5fd0c8", "#4a6a9a"]

# --- The card game -----------------------------------------------------------------------
CARD = [236, 244]
CARD_LOOKS = {"": {"outline": "#6b4a2a"},
              "_o": {"outline": "#e0a000", "glow": "#fff08a"},
              "_x": {"outline": "#c83232", "fill": "#ffe1e1"}}
# The three cards every land shares: the items of the prize.
COMMON_FACES = [{"icon": "arrow", "fill": "#ff8a3d"}, {"icon": "glasses", "fill": "#3d8bff"},
                {"icon": "bomb", "fill": "#4a4a5a"}]


def card_shapes(land, tag):
    if tag < 2:
        return [{"invention": INVENTIONS[2 * land + tag], "at": [50, 52], "size": 84}]
    if tag == 2:
        return [{"circle": [50, 52, 34], "fill": LAND_COLOURS[land] + "55"},
                {"motif": "star", "at": [50, 52], "r": 30, "fill": LAND_COLOURS[land]}]
    face = COMMON_FACES[tag - 3]
    return [{"circle": [50, 52, 36], "fill": "#ffffffaa"},
            {"icon": face["icon"], "at": [50, 52], "r": 28, "fill": face["fill"]}]


def card_pictures():
    pictures = []
    faces = [(land, tag) for land in range(10) for tag in range(3)] + [(0, t) for t in (3, 4, 5)]
    for land, tag in faces:
        for suffix, look in CARD_LOOKS.items():
            card = {"fill": "#fff8e8", "radius": 26, "border": 7}
            card.update(look)
            pictures.append({"name": f"images/minigame/land{land}card_{tag}{suffix}.png",
                             "kind": "drawing", "size": CARD, "view": [100, 104],
                             "card": card, "shapes": card_shapes(land, tag)})
    pictures.append({"name": "images/minigame/card_back.png", "kind": "drawing", "size": CARD,
                     "view": [100, 104],
                     "card": {"fill": "#3d6fd8", "outline": "#18336e", "radius": 26, "border": 7},
                     "shapes": [{"rect": [14, 14, 72, 76], "radius": 12, "line": "#ffffff88",
                                 "width": 3},
                                {"motif": "bulb", "at": [50, 52], "r": 26, "fill": "#fff3a0"}]})
    return pictures


def pairing_pictures():
    pictures = card_pictures()
    pictures += [
        {"name": "images/minigame/bg.png", "kind": "panel", "size": [1032, 1900],
         "fill": "#fff6e0", "outline": "#6b4a2b", "header": "#ff9d3d", "headerHeight": 150},
        {"name": "images/minigame/minigame_time_bar_0.png", "kind": "frame", "size": [720, 56],
         "fill": "#5a3a1a", "outline": "#3a220c", "inner": "#2a1a0a", "border": 6},
        {"name": "images/minigame/minigame_time_bar_1.png", "kind": "bar", "size": [700, 40],
         "fill": "#ffcf3d", "outline": "#b07800", "stripes": True, "gloss": True},
        {"name": "images/minigame/clock.png", "kind": "drawing", "size": [110, 110],
         "shapes": [{"motif": "clock", "at": [55, 55], "r": 48, "fill": "#ffcf3d"}]},
        {"name": "images/minigame/ready.png", "kind": "banner", "size": [760, 260],
         "text": "READY", "textSize": 150, "ribbon": "#3d6fd8", "outline": "#10244f"},
        {"name": "images/minigame/go.png", "kind": "banner", "size": [620, 260],
         "text": "GO!", "textSize": 170, "ribbon": "#ff7a45", "outline": "#7a2a00"},
        {"name": "images/minigame/o.png", "kind": "drawing", "size": [150, 150],
         "shapes": [{"circle": [75, 75, 66], "line": "#2fb84acc", "width": 10}]},
        {"name": "images/minigame/x.png", "kind": "drawing", "size": [150, 150],
         "shapes": [{"path": [[30, 30], [120, 120]], "line": "#e03232", "width": 24},
                    {"path": [[120, 30], [30, 120]], "line": "#e03232", "width": 24}]},
        {"name": "images/minigame/result_plate.png", "kind": "panel", "size": [820, 240],
         "fill": "#fffaf0", "outline": "#6b4a2b", "radius": 60},
        {"name": "images/minigame/fail.png", "kind": "panel", "size": [820, 300],
         "fill": "#ffe6e6", "outline": "#8a2020", "radius": 60},
        {"name": "images/minigame/box_bg.png", "kind": "panel", "size": [980, 1040],
         "fill": "#fff1c8", "outline": "#b07800", "radius": 50},
        {"name": "images/minigame/box_shine.png", "kind": "drawing", "size": [300, 300],
         "shapes": [{"circle": [150, 150, 140], "fill": "#fff3a055"},
                    {"motif": "star", "at": [150, 150], "r": 120, "fill": "#fff3a0aa"}]},
        {"name": "images/minigame/hand.png", "kind": "icon", "size": [120, 140], "icon": "hand",
         "fill": "#ffffff"},
        {"name": "images/minigame/box_opened.png", "kind": "drawing", "size": [320, 300],
         "shapes": gift_shapes(opened=True)},
    ]
    for i, colour in enumerate(["#ff6b6b", "#5fcf5a", "#4aa3ff"]):
        pictures.append({"name": f"images/minigame/box_{i}.png", "kind": "drawing",
                         "size": [240, 240], "view": [320, 300],
                         "shapes": gift_shapes(opened=False, colour=colour)})
    items = [{"icon": "arrow", "fill": "#ff8a3d"}, {"motif": "clock", "fill": "#ffcf3d"},
             {"icon": "glasses", "fill": "#3d8bff"}, {"icon": "bomb", "fill": "#4a4a5a"}]
    for i, item in enumerate(items):
        shape = dict(item)
        shape.update({"at": [90, 90], "r": 70})
        pictures.append({"name": f"images/minigame/item_{i}.png", "kind": "drawing",
                         "size": [180, 180],
                         "shapes": [{"circle": [90, 90, 84], "fill": "#ffffff", "line": "#6b4a2b",
                                     "width": 6}, shape]})
    pictures.append(tutorial_picture())
    return pictures


def tutorial_picture():
    """The card game's tutorial page: a found pair among cards turned down, and the clock."""
    shapes = [{"rect": [0, 0, 640, 380], "radius": 30, "fill": "#fff1d6"}]
    for i, x in enumerate([70, 190, 310, 430]):
        up = i in (1, 3)
        shapes.append({"rect": [x, 90, 100, 140], "radius": 14,
                       "fill": "#fff8e8" if up else "#3d6fd8",
                       "line": "#e0a000" if up else "#18336e", "width": 5})
        if up:
            shapes.append({"invention": "light_bulb", "at": [x + 50, 160], "size": 80})
        else:
            shapes.append({"motif": "bulb", "at": [x + 50, 160], "r": 28, "fill": "#fff3a0"})
    shapes += [{"motif": "clock", "at": [580, 110], "r": 40, "fill": "#ffcf3d"},
               {"rect": [70, 290, 460, 34], "radius": 17, "fill": "#5a3a1a"},
               {"rect": [76, 296, 300, 22], "radius": 11, "fill": "#ffcf3d"},
               {"circle": [580, 307, 34], "fill": "#ffffff", "line": "#6b4a2b", "width": 4},
               {"icon": "arrow", "at": [580, 307], "r": 24, "fill": "#ff8a3d"}]
    return {"name": "images/tutorial/tutorial_pairing.png", "kind": "drawing",
            "size": [640, 380], "shapes": shapes}


def gift_shapes(opened, colour="#ff6b6b"):
    body = [{"rect": [50, 130, 220, 150], "radius": 14, "fill": colour, "line": "#5a2a1a",
             "width": 6},
            {"rect": [145, 130, 30, 150], "fill": "#ffe066", "line": "#5a2a1a", "width": 4}]
    if opened:
        return [{"circle": [160, 110, 90], "fill": "#fff3a088"}] + body + [
            {"poly": [[30, 60], [150, 30], [160, 70], [40, 100]], "fill": colour,
             "line": "#5a2a1a", "width": 6}]
    return body + [
        {"rect": [36, 90, 248, 50], "radius": 12, "fill": colour, "line": "#5a2a1a", "width": 6},
        {"rect": [145, 90, 30, 50], "fill": "#ffe066", "line": "#5a2a1a", "width": 4},
        {"ellipse": [125, 72, 32, 20], "fill": "#ffe066", "line": "#5a2a1a", "width": 4},
        {"ellipse": [195, 72, 32, 20], "fill": "#ffe066", "line": "#5a2a1a", "width": 4}]


def text(name, key_text, position, size=52, colour=(107, 74, 43), area=None):
    node = {"type": "text", "name": name, "text": key_text, "font": "fonts/NanumSquareRoundB.ttf",
            "fontSize": size, "textColor": list(colour), "position": position,
            "hAlign": "center", "vAlign": "center"}
    if area:
        node["areaSize"] = area
    return node


def sprite(name, picture, position, **extra):
    node = {"type": "sprite", "name": name, "picture": picture, "position": position}
    node.update(extra)
    return node


def pairing_scene():
    cards = [sprite(f"card_{i}", "images/minigame/card_back.png", [0, 0], tag=i // 2)
             for i in range(12)]
    bg = sprite("spriteBG", "images/minigame/bg.png", [0, 0], children=[
        sprite("spriteTimeBarBack", "images/minigame/minigame_time_bar_0.png", [480, 1660]),
        {"type": "node", "name": "nodeTime", "position": [70, 1660],
         "children": [sprite("clock", "images/minigame/clock.png", [0, 0])]},
        {"type": "node", "name": "node_Card", "position": [0, 310], "children": cards},
        {"type": "button", "name": "buttonGiveUp", "normal": "images/ui/button_ok_normal.png",
         "pressed": "images/ui/button_ok_pressed.png", "title": "닫기",
         "font": "fonts/NanumSquareRoundB.ttf", "fontSize": 56, "position": [516, 150]},
        text("textTitle", "짝 맞추기", [516, 1826], 64, (255, 255, 255)),
        sprite("spriteBoxBg0", "images/minigame/box_bg.png", [516, 930]),
        sprite("spriteBoxBg1", "images/minigame/box_shine.png", [516, 1250]),
        {"type": "node", "name": "nodeClearBonus", "position": [516, 1250],
         "children": [text("textBonus", "보너스!", [0, 0], 84, (255, 140, 0))]},
        sprite("spriteBox0", "images/minigame/box_0.png", [236, 860]),
        sprite("spriteBox1", "images/minigame/box_1.png", [516, 860]),
        sprite("spriteBox2", "images/minigame/box_2.png", [796, 860]),
        sprite("spriteOpenClick0", "images/minigame/hand.png", [330, 680], rotation=-20),
        sprite("spriteOpenClick1", "images/minigame/hand.png", [700, 680], rotation=20),
        text("textBoxClick", "상자를 하나 골라요!", [516, 1060], 56),
        {"type": "node", "name": "nodeSuccess", "position": [516, 1480],
         "children": [sprite("plate", "images/minigame/result_plate.png", [0, 0]),
                      text("textSuccess", "성공!", [0, 0], 96, (255, 140, 0))]},
        sprite("spriteFail", "images/minigame/fail.png", [516, 900],
               children=[text("textFail", "시간 초과!", [410, 150], 90, (200, 40, 40))]),
    ])
    return {"version": 1, "root": {"type": "node", "name": "node_minigame", "children": [bg]}}


def pulse(node, frames, values, prop="scale"):
    return {"node": node, "property": prop,
            "frames": [{"frame": f, "value": v} for f, v in zip(frames, values)]}


def timebar_scene():
    return {"version": 1, "root": {"type": "node", "name": "timebar",
                                   "children": [{"type": "node", "name": "clock"}]},
            "timeline": {"duration": 60, "tracks": [
                pulse("clock", [0, 30, 60], [0, 10, 0], "rotation"),
                pulse("clock", [0, 30, 60], [1.0, 1.12, 1.0])]}}


def success_text_scene():
    return {"version": 1, "root": {"type": "node", "name": "text_success",
                                   "children": [{"type": "node", "name": "textSuccess"}]},
            "timeline": {"duration": 40, "tracks": [
                pulse("textSuccess", [0, 20, 40], [1.0, 1.2, 1.0])]}}


def bonus_text_scene():
    return {"version": 1, "root": {"type": "node", "name": "clearbonus_text",
                                   "children": [{"type": "node", "name": "textBonus"}]},
            "timeline": {"duration": 60, "tracks": [
                pulse("textBonus", [0, 30, 60], [1.0, 1.15, 1.0]),
                pulse("textBonus", [0, 30, 60], [-4, 4, -4], "rotation")]}}


def box_open_scene():
    return {"version": 1, "root": {"type": "node", "name": "bonusbox_open", "children": [
        sprite("plate", "images/minigame/box_bg.png", [0, -20]),
        sprite("shine", "images/minigame/box_shine.png", [0, 120], scale=1.6),
        sprite("box", "images/minigame/box_opened.png", [0, -120]),
        {"type": "node", "name": "nodeItem", "position": [0, -120]}]},
        "timeline": {"duration": 60, "tracks": [
            pulse("box", [0, 10, 20], [0.6, 1.15, 1.0]),
            pulse("nodeItem", [0, 20, 45], [[0, -120], [0, -120], [0, 120]], "position"),
            pulse("nodeItem", [0, 20, 45], [0.2, 0.4, 1.3])]}}


# --- The jigsaw --------------------------------------------------------------------------
# Where the game puts each piece, in the frame's space (y up), by piece number.
TARGETS = [(387.5, 719.5), (637.0, 803.5), (723.0, 559.5), (480.0, 471.5)]
FRAME = [1140, 1020]
PICTURE = 496
# The picture's centre in the frame: the centre of the pinwheel the targets turn around.
CENTRE = (557.0, 638.0)
# The pinwheel's arm width (the short side of each piece's long part).
ARM = 160


def picture_point(x, y):
    """A point of the frame (y up) in the picture's own space (y down from its top-left)."""
    half = PICTURE / 2
    return (x - (CENTRE[0] - half), (CENTRE[1] + half) - y)


def pinwheel_regions():
    h = PICTURE / 2
    inner = h - ARM
    # Piece 0, the left arm with the centre's top-left quarter, around the centre (y up);
    # each next piece is the one before turned a quarter clockwise.
    first = [(-h, -inner), (-inner, -inner), (-inner, 0), (0, 0), (0, inner), (-inner, inner),
             (-inner, h), (-h, h)]
    regions = []
    points = first
    for _ in range(4):
        regions.append([[h + x, h - y] for x, y in points])
        points = [(y, -x) for x, y in points]
    return regions


def piece_size(region, centre):
    reach_x = max(abs(x - centre[0]) for x, _ in region)
    reach_y = max(abs(y - centre[1]) for _, y in region)
    return [int(2 * reach_x) + 8, int(2 * reach_y) + 8]


def invention_recipe(code, name, size):
    return {"name": name, "kind": "drawing", "size": [size, size],
            "card": {"fill": "#fff8e8", "outline": "#6b4a2a", "radius": 40, "border": 10},
            "view": [PICTURE, PICTURE],
            "shapes": [{"invention": code, "at": [PICTURE / 2, PICTURE / 2], "size": 400}]}


def puzzle_pictures():
    pictures = [
        {"name": "images/puzzlegame/bg.png", "kind": "panel", "size": FRAME, "fill": "#fff6e0",
         "outline": "#6b4a2b", "header": "#5fcf5a", "headerHeight": 110},
        {"name": "images/puzzlegame/tray.png", "kind": "panel", "size": [1180, 400],
         "fill": "#c89a6a", "outline": "#6b4a2b", "radius": 40},
        {"name": "images/puzzlegame/invention_bg.png", "kind": "drawing",
         "size": [PICTURE + 40, PICTURE + 40],
         "shapes": [{"circle": [268, 268, 262], "fill": "#fff3a0aa"}]},
        guide_picture(),
    ]
    regions = pinwheel_regions()
    for land in range(10):
        code = INVENTIONS[2 * land + 1]
        pictures.append(invention_recipe(code, f"images/resource/{code}_puzzle.png", PICTURE))
        for t, region in enumerate(regions):
            centre = picture_point(*TARGETS[t])
            recipe = invention_recipe(code, f"images/puzzlegame/piece/p_land{land}_{t}.png", 0)
            recipe.update({"kind": "drawingPiece", "size": piece_size(region, centre),
                           "whole": [PICTURE, PICTURE], "centre": list(centre),
                           "region": region})
            pictures.append(recipe)
    return pictures


def guide_picture():
    shapes = [{"rect": [4, 4, PICTURE - 8, PICTURE - 8], "radius": 40, "fill": "#e9dcc4",
               "line": "#b89a70", "width": 6}]
    for region in pinwheel_regions():
        shapes.append({"poly": region, "line": "#b89a70", "width": 4})
    return {"name": "images/puzzlegame/guide.png", "kind": "drawing",
            "size": [PICTURE, PICTURE], "shapes": shapes}


def puzzle_scene():
    bg = sprite("spriteBG", "images/puzzlegame/bg.png", [0, 0], children=[
        sprite("tray", "images/puzzlegame/tray.png", [570, -20], z=-3),
        sprite("guide", "images/puzzlegame/guide.png", list(CENTRE)),
        sprite("spriteInventionBG", "images/puzzlegame/invention_bg.png", list(CENTRE),
               visible=False),
        text("text_Title", "발명의 들판", [570, 962], 60, (255, 255, 255)),
        {"type": "button", "name": "button", "normal": "images/ui/button_ok_normal.png",
         "pressed": "images/ui/button_ok_pressed.png", "title": "클리어",
         "font": "fonts/NanumSquareRoundB.ttf", "fontSize": 56, "position": [570, 180],
         "visible": False, "z": 5},
    ])
    return {"version": 1, "root": {"type": "node", "name": "node_puzzle", "children": [bg]}}


# --- Sounds ------------------------------------------------------------------------------
def notes(*seq, voice="bell"):
    return [{"n": n, "at": at, "len": ln, "gain": 0.8, "voice": voice} for n, at, ln in seq]


SOUNDS = [
    {"name": "sound/fx_minigame_ready.mp3", "tempo": 180, "volume": 0.7,
     "notes": notes(("C5", 0, 0.5), ("C5", 1, 0.5))},
    {"name": "sound/fx_minigame_go.mp3", "tempo": 180, "volume": 0.8,
     "notes": notes(("G5", 0, 0.4), ("C6", 0.5, 1.0))},
    {"name": "sound/fx_minigame_ok.mp3", "tempo": 240, "volume": 0.7,
     "notes": notes(("E6", 0, 0.3), ("G6", 0.3, 0.3), ("C7", 0.6, 0.6), voice="chime")},
    {"name": "sound/fx_minigame_oops.mp3", "tempo": 200, "volume": 0.7,
     "notes": [{"n": "E4", "at": 0, "len": 0.6, "gain": 0.8, "voice": "pluck", "glide": -3},
               {"n": "B3", "at": 0.6, "len": 0.8, "gain": 0.8, "voice": "pluck", "glide": -2}]},
    {"name": "sound/fx_minigame_get.mp3", "tempo": 220, "volume": 0.8,
     "notes": notes(("C6", 0, 0.3), ("E6", 0.3, 0.3), ("G6", 0.6, 0.3), ("C7", 0.9, 1.2),
                    voice="chime")},
    {"name": "sound/fx_puzzle_matching.mp3", "tempo": 240, "volume": 0.7,
     "notes": notes(("A5", 0, 0.3), ("E6", 0.3, 0.6), voice="pluck")},
]


def write(relative, data):
    path = os.path.join(CONTENT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        json.dump(data, out, ensure_ascii=False, indent=1)
        out.write("\n")


def main():
    write("pictures/pairing.json", {"pictures": pairing_pictures()})
    write("pictures/puzzlegame.json", {"pictures": puzzle_pictures()})
    write("scenes/images/minigame/node_minigame.csb", pairing_scene())
    write("scenes/images/minigame/timebar.csb", timebar_scene())
    write("scenes/images/minigame/text_success.csb", success_text_scene())
    write("scenes/images/minigame/clearbonus_text.csb", bonus_text_scene())
    write("scenes/images/minigame/bonusbox_open.csb", box_open_scene())
    write("scenes/images/puzzlegame/node_puzzle.csb", puzzle_scene())
    write("sound/minigames.json", {"sounds": SOUNDS})


if __name__ == "__main__":
    main()
