#!/usr/bin/env python3
"""Writes the shop's scene files and picture recipes.

  content/scenes/images/ui/popup_shop.csb         the shop: tabs, item, bulb and special pages
  content/scenes/images/ui/nodeBuyItemDetail.csb  an item's packages
  content/pictures/shop.json                      every picture those files name

The bulb page has one card per bulb product and the item detail one button per package of an
item, so the counts follow content/data/selling.tsv. Run it after changing the shop table:
python3 tools/shop/make_shop_scenes.py
"""

import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
CONTENT = ROOT / "content"

TEXT_FONT = "fonts/NanumBarunGothic.ttf"
TITLE_FONT = "fonts/NanumSquareRoundB.ttf"
INK = [107, 74, 43]
WHITE = [255, 255, 255]
TITLE_OUTLINE = [40, 90, 150]
PRICE = [214, 70, 40]

PANEL_W, PANEL_H = 1100, 1900
PAGE_W, PAGE_H = 1000, 1460
ITEM_NAMES = ["Arrow", "Clock", "Glasses", "Bomb"]
ITEM_ICONS = [("arrow", "#ff8a3d"), ("clock", "#3fb7ff"), ("glasses", "#b07cff"),
              ("bomb", "#5a5a6e")]


def read_table(path):
    with open(path, encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f
                if line.strip() and not line.startswith("#")]
    return [dict(zip(rows[0], row)) for row in rows[1:]]


def text(name, value, size, color, position, font=TEXT_FONT, **extra):
    node = {"type": "text", "name": name, "text": value, "font": font, "fontSize": size,
            "textColor": color, "position": position}
    node.update(extra)
    return node


def button(name, normal, pressed, position, disabled=None, **extra):
    node = {"type": "button", "name": name, "normal": normal, "pressed": pressed,
            "position": position}
    if disabled:
        node["disabled"] = disabled
    node.update(extra)
    return node


def buy_button(name, position, title="구매"):
    return button(name, "images/ui/btn_buy_nor.png", "images/ui/btn_buy_sel.png", position,
                  title=title, font=TITLE_FONT, fontSize=44)


def tabs():
    titles = ["아이템", "전구", "특별 상품"]
    names = ["buttonItem", "buttonBulb", "buttonSpecial"]
    nodes = []
    for tag, (name, title) in enumerate(zip(names, titles)):
        node = button(name, "images/ui/btn_tab_nor.png", "images/ui/btn_tab_sel.png",
                      [210 + tag * 340, PANEL_H - 230], "images/ui/btn_tab_on.png", tag=tag,
                      title=title, font=TITLE_FONT, fontSize=42)
        if tag == 0:
            # The page shown at opening: its tab starts selected, that is disabled.
            node["enabled"] = False
        nodes.append(node)
    return nodes


def item_page():
    buttons = []
    for index, name in enumerate(ITEM_NAMES):
        node = button(f"buttonBuy{name}", "images/ui/shop_item_box_nor.png",
                      "images/ui/shop_item_box_sel.png", [140 + index * 240, 1220],
                      "images/ui/shop_item_box_on.png",
                      children=[{"type": "sprite", "name": "icon",
                                 "picture": f"images/ui/item_icon_{index}.png",
                                 "position": [104, 120]},
                                # The count is drawn at the middle of "sprite": a badge in
                                # the box's corner, so the number reads clear of the icon.
                                {"type": "sprite", "name": "sprite",
                                 "picture": "images/ui/shop_count_badge.png",
                                 "position": [168, 52]}])
        if index == 0:
            node["enabled"] = False
        buttons.append(node)
    return {
        "type": "sprite", "name": "imageItemPage", "picture": "images/ui/shop_page_bg.png",
        "position": [PANEL_W // 2, 790],
        "children": buttons + [
            text("textItemName", "화살표", 56, INK, [PAGE_W // 2, 920], font=TITLE_FONT),
            text("textItemExplain", "", 42, INK, [PAGE_W // 2, 640], areaSize=[860, 360],
                 hAlign="center", vAlign="center"),
            button("buttonItemBuy", "images/ui/button_green_normal.png",
                   "images/ui/button_green_pressed.png", [PAGE_W // 2, 180], title="구매",
                   font=TITLE_FONT, fontSize=54),
        ],
    }


def bulb_page(bulbs):
    cards = []
    width = PAGE_W // max(1, len(bulbs))
    for index, product in enumerate(bulbs):
        cards.append({
            "type": "sprite", "name": f"image_{index}", "picture": "images/ui/shop_bulb_card.png",
            "position": [width // 2 + index * width - PAGE_W // 2, 0],
            "children": [
                {"type": "sprite", "name": "spriteBulb",
                 "picture": f"images/ui/shop_bulb_{min(index, 2)}.png", "position": [150, 470]},
                text("textCount", "전구 X5", 40, INK, [150, 300], font=TITLE_FONT),
                text("textPrice", "1100원", 40, PRICE, [150, 220], font=TITLE_FONT),
                buy_button("button", [150, 90]),
            ],
        })
    return {"type": "node", "name": "nodeBulbPage", "position": [PANEL_W // 2, 900],
            "visible": False, "children": cards}


def special_page():
    return {
        "type": "sprite", "name": "imageSpecialPage", "picture": "images/ui/shop_page_bg.png",
        "position": [PANEL_W // 2, 790], "visible": False,
        "children": [
            {"type": "sprite", "name": "spritePack", "picture": "images/ui/shop_special_pack.png",
             "position": [PAGE_W // 2, 1140]},
            text("textSpecialName", "", 56, INK, [PAGE_W // 2, 880], font=TITLE_FONT,
                 areaSize=[900, 80], hAlign="center", vAlign="center"),
            text("textSpecialPeriod", "", 36, INK, [PAGE_W // 2, 800]),
            text("textSpecialExplain", "", 40, INK, [PAGE_W // 2, 630], areaSize=[860, 220],
                 hAlign="center", vAlign="center"),
            {"type": "sprite", "name": "spriteStrike", "picture": "images/ui/shop_strike.png",
             "position": [300, 430]},
            text("textBeforePrice", "", 44, [150, 130, 110], [300, 430], font=TITLE_FONT),
            text("textAfterPrice", "", 60, PRICE, [680, 430], font=TITLE_FONT),
            button("button", "images/ui/button_green_normal.png",
                   "images/ui/button_green_pressed.png", [PAGE_W // 2, 180], title="구매",
                   font=TITLE_FONT, fontSize=54),
        ],
    }


def shop(bulbs):
    return {"version": 1, "root": {
        "type": "node", "name": "popup_shop",
        "children": [{
            "type": "sprite", "name": "spriteBG", "picture": "images/ui/popup_shop_bg.png",
            "children": [
                text("textTitle", "상점", 64, WHITE, [PANEL_W // 2, PANEL_H - 70],
                     font=TITLE_FONT, outlineColor=TITLE_OUTLINE, outlineWidth=4),
                button("button_Close", "images/ui/btn_close_nor.png",
                       "images/ui/btn_close_sel.png", [PANEL_W - 70, PANEL_H - 68], tag=1),
            ] + tabs() + [item_page(), bulb_page(bulbs), special_page()],
        }],
    }}


def item_detail(packages):
    width = 880 // max(1, packages)
    return {"version": 1, "root": {
        "type": "node", "name": "nodeBuyItemDetail",
        "children": [{
            "type": "sprite", "name": "spriteBG", "picture": "images/ui/popup_item_detail_bg.png",
            "children": [
                text("textTitle", "화살표", 60, WHITE, [490, 1130], font=TITLE_FONT,
                     outlineColor=TITLE_OUTLINE, outlineWidth=4),
                button("buttonClose", "images/ui/btn_close_nor.png",
                       "images/ui/btn_close_sel.png", [920, 1132]),
                {"type": "node", "name": "nodeItem", "position": [490, 840]},
                text("textExplain", "", 40, INK, [490, 580], areaSize=[840, 160],
                     hAlign="center", vAlign="center"),
                {"type": "node", "name": "nodeButtons", "position": [50, 0], "children": [
                    button(f"buttonPackage_{i}", "images/ui/btn_package_nor.png",
                           "images/ui/btn_package_sel.png", [width // 2 + i * width, 260],
                           children=[
                               text("textCount", "X3", 48, INK, [130, 140], font=TITLE_FONT),
                               text("textPrice", "1100원", 38, PRICE, [130, 60],
                                    font=TITLE_FONT),
                           ])
                    for i in range(packages)]},
            ],
        }],
    }}


def pictures(bulb_count):
    recipes = [
        {"name": "images/ui/popup_shop_bg.png", "kind": "panel", "size": [PANEL_W, PANEL_H],
         "fill": "#fffaf0", "outline": "#6b4a2b", "header": "#3fb7ff", "headerHeight": 140},
        {"name": "images/ui/popup_item_detail_bg.png", "kind": "panel", "size": [980, 1200],
         "fill": "#fffaf0", "outline": "#6b4a2b", "header": "#3fb7ff", "headerHeight": 140},
        {"name": "images/ui/shop_page_bg.png", "kind": "panel", "size": [PAGE_W, PAGE_H],
         "fill": "#fff3dc", "outline": "#c98f42"},
        {"name": "images/ui/shop_bulb_card.png", "kind": "panel", "size": [300, 640],
         "fill": "#fff3dc", "outline": "#c98f42"},
        {"name": "images/ui/shop_count_badge.png", "kind": "panel", "size": [92, 64],
         "fill": "#6b4a2b", "outline": "#fff1c9", "radius": 30},
        {"name": "images/ui/shop_strike.png", "kind": "bar", "size": [240, 12],
         "fill": "#d6462899", "outline": "#d6462899"},
        {"name": "images/ui/shop_special_pack.png", "kind": "tip", "size": [680, 400],
         "top": "#ffe7a8", "bottom": "#ffb13d", "motif": "items", "accent": "#ff5e7a"},
    ]
    for name, fill, outline, pressed in [("btn_tab_nor", "#5aaee0", "#235f8a", False),
                                         ("btn_tab_sel", "#5aaee0", "#235f8a", True),
                                         ("btn_tab_on", "#ff8f5e", "#8a3a0c", False),
                                         ("btn_tab_disable", "#c9c2b8", "#7d756b", False)]:
        recipes.append({"name": f"images/ui/{name}.png", "kind": "button", "size": [320, 120],
                        "fill": fill, "outline": outline, "pressed": pressed})
    for name, fill, pressed in [("nor", "#fff7e4", False), ("sel", "#fff7e4", True),
                                ("on", "#ffd23f", False)]:
        recipes.append({"name": f"images/ui/shop_item_box_{name}.png", "kind": "button",
                        "size": [220, 220], "fill": fill, "outline": "#c98f42", "radius": 30,
                        "pressed": pressed})
    for name, pressed in [("nor", False), ("sel", True)]:
        recipes.append({"name": f"images/ui/btn_buy_{name}.png", "kind": "button",
                        "size": [240, 110], "fill": "#6fd35a", "outline": "#2c6b1f",
                        "pressed": pressed})
        recipes.append({"name": f"images/ui/btn_package_{name}.png", "kind": "button",
                        "size": [260, 220], "fill": "#fff7e4", "outline": "#c98f42",
                        "pressed": pressed})
    for index, (icon, fill) in enumerate(ITEM_ICONS):
        recipes.append({"name": f"images/ui/item_icon_{index}.png", "kind": "icon",
                        "size": [150, 150], "icon": icon, "fill": fill})
        recipes.append({"name": f"images/ui/item_detail_{index}.png", "kind": "icon",
                        "size": [300, 300], "icon": icon, "fill": fill})
    for index in range(min(bulb_count, 3)):
        recipes.append({"name": f"images/ui/shop_bulb_{index}.png", "kind": "icon",
                        "size": [160 + 40 * index, 160 + 40 * index], "icon": "bulb",
                        "fill": "#ffd23f"})
    return {"pictures": recipes}


def write(path, content):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(content, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")


def main():
    products = read_table(CONTENT / "data/selling.tsv")
    bulbs = [p for p in products if p["productKey"] == "BULB"]
    packages = max((sum(1 for p in products if p["productNo"] == str(item))
                    for item in range(len(ITEM_NAMES))), default=0)
    write(CONTENT / "scenes/images/ui/popup_shop.csb", shop(bulbs))
    write(CONTENT / "scenes/images/ui/nodeBuyItemDetail.csb", item_detail(packages))
    write(CONTENT / "pictures/shop.json", pictures(len(bulbs)))


if __name__ == "__main__":
    main()
