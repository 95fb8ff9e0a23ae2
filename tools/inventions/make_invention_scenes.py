#!/usr/bin/env python3
"""Writes the invention collection's scene files and picture recipes from the invention list.

Reads content/data/invention.tsv (the inventions, in the order the story gives them) and
tools/inventions/descriptions.tsv (each invention's description in Korean and English) and
writes:
  content/scenes/images/ui/popup_invention.csb         the collection: one slot per invention
  content/scenes/images/ui/popup_invention_detail.csb  the detail popup
  content/scenes/images/invention/node_<code>.csb      the Korean description
  content/scenes/images/invention/node_<code>_en.csb   the English description
  content/pictures/inventions.json                     every picture those files name
Run it after changing either table: python3 tools/inventions/make_invention_scenes.py
"""

import csv
import json
import math
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
CONTENT = ROOT / "content"

TEXT_FONT = "fonts/NanumBarunGothic.ttf"
TITLE_FONT = "fonts/NanumSquareRoundB.ttf"
INK = [107, 74, 43]
WHITE = [255, 255, 255]
TITLE_OUTLINE = [150, 70, 30]

COLUMNS = 4
SLOT_W = 240
SLOT_H = 330
SCROLL_W = 960
SCROLL_H = 1560
PANEL_W = 1100
PANEL_H = 1900
BOX = 200

DETAIL_W = 1040
DETAIL_H = 1800
DESCRIPTION_W = 880
DETAIL_PICTURE = [600, 450]
FLAG = [84, 56]


def read_table(path):
    with open(path, encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f if line.strip() and not line.startswith("#")]
    header, body = rows[0], rows[1:]
    return [dict(zip(header, row)) for row in body]


def text(name, value, font, size, color, position, **extra):
    node = {"type": "text", "name": name, "text": value, "font": font, "fontSize": size,
            "textColor": color, "position": position}
    node.update(extra)
    return node


def scene(root):
    return {"version": 1, "root": root}


def inner_height(count):
    rows = math.ceil(count / COLUMNS)
    return max(SCROLL_H, rows * SLOT_H + 20)


def slot(index, invention, inner):
    column, row = index % COLUMNS, index // COLUMNS
    x = SLOT_W // 2 + column * SLOT_W
    y = inner - SLOT_H // 2 - 10 - row * SLOT_H
    return {
        "type": "node", "name": f"slot_{index}", "position": [x, y],
        "children": [
            {"type": "sprite", "name": "sprite", "picture": "images/ui/collectionbox_dis.png"},
            {"type": "sprite", "name": "spriteNational",
             "picture": "images/invention/" + invention["flagImage"], "position": [78, 82], "z": 1},
            text("textName", invention["titleKr"], TEXT_FONT, 28, INK, [0, -142],
                 areaSize=[SLOT_W - 8, 72], hAlign="center", vAlign="center"),
        ],
    }


def collection(inventions):
    inner = inner_height(len(inventions))
    return scene({
        "type": "node", "name": "popup_invention",
        "children": [{
            "type": "sprite", "name": "spriteBG", "picture": "images/ui/popup_invention_bg.png",
            "children": [
                text("textTitle", "발명품", TITLE_FONT, 64, WHITE, [PANEL_W // 2, PANEL_H - 68],
                     outlineColor=TITLE_OUTLINE, outlineWidth=4),
                {"type": "button", "name": "button_Close", "tag": 1,
                 "normal": "images/ui/btn_close_nor.png", "pressed": "images/ui/btn_close_sel.png",
                 "position": [PANEL_W - 70, PANEL_H - 66]},
                {"type": "scrollView", "name": "scrollView", "size": [SCROLL_W, SCROLL_H],
                 "position": [(PANEL_W - SCROLL_W) // 2, 90],
                 "innerSize": [SCROLL_W, inner], "clip": True,
                 "children": [slot(i, inv, inner) for i, inv in enumerate(inventions)]},
            ],
        }],
    })


def detail(first):
    cx = DETAIL_W // 2
    return scene({
        "type": "node", "name": "popup_invention_detail",
        "children": [{
            "type": "sprite", "name": "spriteBG",
            "picture": "images/ui/popup_invention_detail_bg.png",
            "children": [
                text("textTitle", first["titleKr"], TITLE_FONT, 60, WHITE, [cx, DETAIL_H - 68],
                     outlineColor=TITLE_OUTLINE, outlineWidth=4),
                {"type": "sprite", "name": "spriteDetail",
                 "picture": f"images/invention/{first['imageCode']}_detail.png",
                 "position": [cx, DETAIL_H - 420]},
                {"type": "sprite", "name": "spriteNational",
                 "picture": "images/invention/" + first["flagImage"], "position": [150, 1090],
                 "scale": 1.3},
                text("textAge", first["ageKr"], TITLE_FONT, 40, INK, [590, 1090],
                     areaSize=[700, 80], hAlign="left", vAlign="center"),
                {"type": "scrollView", "name": "scrollView", "size": [DESCRIPTION_W + 20, 760],
                 "position": [(DETAIL_W - DESCRIPTION_W - 20) // 2, 270],
                 "innerSize": [DESCRIPTION_W + 20, 760], "clip": True},
                {"type": "button", "name": "button", "tag": 8,
                 "normal": "images/ui/button_ok_normal.png",
                 "pressed": "images/ui/button_ok_pressed.png", "title": "확인",
                 "font": TITLE_FONT, "fontSize": 54, "position": [cx, 140]},
            ],
        }],
    })


def description(words):
    # The text hangs down from the node's origin, which the game puts at the top of the
    # scrolled area; its height is the text's own, so the area scrolls exactly over it.
    return scene({
        "type": "node", "name": "description",
        "children": [text("text", words, TEXT_FONT, 40, INK, [10, 0], anchor=[0, 1],
                          areaSize=[DESCRIPTION_W, 0], hAlign="left", vAlign="top")],
    })


def pictures(inventions):
    recipes = [
        {"name": "images/ui/popup_invention_bg.png", "kind": "panel", "size": [PANEL_W, PANEL_H],
         "fill": "#fffaf0", "outline": "#6b4a2b", "header": "#ffb13d", "headerHeight": 140},
        {"name": "images/ui/popup_invention_detail_bg.png", "kind": "panel",
         "size": [DETAIL_W, DETAIL_H], "fill": "#fffaf0", "outline": "#6b4a2b",
         "header": "#ffb13d", "headerHeight": 140},
        {"name": "images/ui/collectionbox_nor.png", "kind": "panel", "size": [BOX + 10, BOX + 10],
         "fill": "#fff1c9", "outline": "#c98f42", "radius": 28},
        {"name": "images/ui/collectionbox_dis.png", "kind": "button", "size": [BOX + 10, BOX + 10],
         "fill": "#d6cfc4", "outline": "#8c8378", "radius": 28, "label": "?",
         "labelSize": 110, "labelColor": "#ffffff"},
    ]
    for country in sorted({inv["flagImage"] for inv in inventions}):
        code = country.removeprefix("flag_").removesuffix(".png")
        recipes.append({"name": "images/invention/" + country, "kind": "flag", "size": FLAG,
                        "country": code})
    for inv in inventions:
        code = inv["imageCode"]
        recipes.append({"name": f"images/invention/{code}_list.png", "kind": "invention",
                        "size": [BOX, BOX], "invention": code})
        recipes.append({"name": f"images/invention/{code}_detail.png", "kind": "invention",
                        "size": DETAIL_PICTURE, "invention": code, "fill": "#fff7e4",
                        "outline": "#c98f42", "artScale": 0.9})
    return {"pictures": recipes}


def write(path, content):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(content, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")


def main():
    inventions = read_table(CONTENT / "data/invention.tsv")
    words = {row["imageCode"]: row for row in read_table(ROOT / "tools/inventions/descriptions.tsv")}
    missing = [inv["imageCode"] for inv in inventions if inv["imageCode"] not in words]
    if missing:
        sys.exit("no description for " + ", ".join(missing))
    write(CONTENT / "scenes/images/ui/popup_invention.csb", collection(inventions))
    write(CONTENT / "scenes/images/ui/popup_invention_detail.csb", detail(inventions[0]))
    for inv in inventions:
        code = inv["imageCode"]
        write(CONTENT / f"scenes/images/invention/node_{code}.csb",
              description(words[code]["descriptionKr"]))
        write(CONTENT / f"scenes/images/invention/node_{code}_en.csb",
              description(words[code]["descriptionEn"]))
    write(CONTENT / "pictures/inventions.json", pictures(inventions))


if __name__ == "__main__":
    main()
