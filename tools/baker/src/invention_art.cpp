/*
 * Paints small pictures and simplified flags with cairo from coordinates written into the code.
 * The pictures share a design space of 100 x 100 with y pointing down; drawInventionArt looks up
 * the drawer for a code, maps that space onto the caller's square, sets round joins and caps, and
 * restores the state afterwards. Within a drawer later parts cover earlier ones, so the order of
 * calls is the depth order. The shape helpers start a new path and use it up, which lets them be
 * called in any sequence. Flags skip the design space and fill w x h from the origin in the
 * caller's own units.
 */
#include "invention_art.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "canvas.hpp"

namespace quibo::baker {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr Rgba kInk{0.23, 0.16, 0.10, 1};
// The usual ink width in design units, so it grows with the picture: at size 200 it comes out as
// 5.2.
constexpr double kLine = 2.6;

// Splits 0xRRGGBB into channels from 0 to 1, always opaque: 0xffd23f gives 255, 210 and 63, so
// about 1.0, 0.82 and 0.25.
Rgba hex(unsigned rgb) {
    return {static_cast<double>((rgb >> 16U) & 0xFFU) / 255.0,
            static_cast<double>((rgb >> 8U) & 0xFFU) / 255.0,
            static_cast<double>(rgb & 0xFFU) / 255.0, 1};
}

// Fills the current path and outlines it in ink.
void paint(cairo_t* cr, unsigned fill, double line = kLine) {
    setColor(cr, hex(fill));
    // The path has to survive the fill for the stroke below. The ink then covers half its width
    // inside the edge and half outside, so shapes come out slightly larger than their numbers.
    cairo_fill_preserve(cr);
    setColor(cr, kInk);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
}

// Uses up the current path, so drawing the same curve twice means building it twice.
void stroke(cairo_t* cr, Rgba color, double line = kLine) {
    setColor(cr, color);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
}

void box(cairo_t* cr, double x, double y, double w, double h, double r, unsigned fill) {
    cairo_new_path(cr);
    roundedRect(cr, x, y, w, h, r);
    paint(cr, fill);
}

void disc(cairo_t* cr, double x, double y, double r, unsigned fill) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    paint(cr, fill);
}

void line(cairo_t* cr, double x0, double y0, double x1, double y1, double width = kLine) {
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    stroke(cr, kInk, width);
}

// Expects the corners in order around the outline. Closing the path joins the last corner to the
// first like the others, instead of leaving two line ends there.
void shape(cairo_t* cr, std::initializer_list<std::pair<double, double>> points, unsigned fill) {
    cairo_new_path(cr);
    bool first = true;
    for (const auto& [x, y] : points) {
        if (first) {
            cairo_move_to(cr, x, y);
            first = false;
        } else {
            cairo_line_to(cr, x, y);
        }
    }
    cairo_close_path(cr);
    paint(cr, fill);
}

// (x, y) is the middle of the round part and the tip lies 2r above it: (30, 18) with r 5 has its
// tip at y 8 and its bottom at y 23. The arc from 0 to pi is the lower half, as y points down, and
// it starts where the first curve ends.
void drop(cairo_t* cr, double x, double y, double r) {
    cairo_new_path(cr);
    cairo_move_to(cr, x, y - r * 2);
    cairo_curve_to(cr, x + r * 0.4, y - r, x + r, y - r * 0.3, x + r, y);
    cairo_arc(cr, x, y, r, 0, kPi);
    cairo_curve_to(cr, x - r, y - r * 0.3, x - r * 0.4, y - r, x, y - r * 2);
    paint(cr, 0x5ec8ff, 1.6);
}

void star(cairo_t* cr, double x, double y, double r, unsigned fill) {
    cairo_new_path(cr);
    for (int k = 0; k < 10; ++k) {
        // Starts straight up and steps 36 degrees, switching between the outer radius and 0.45 of
        // it; ten steps give five points.
        const double a = -kPi / 2 + k * kPi / 5;
        const double d = k % 2 == 0 ? r : r * 0.45;
        if (k == 0) {
            cairo_move_to(cr, x + d * std::cos(a), y + d * std::sin(a));
        } else {
            cairo_line_to(cr, x + d * std::cos(a), y + d * std::sin(a));
        }
    }
    cairo_close_path(cr);
    paint(cr, fill, 1.6);
}

void sundial(cairo_t* cr) {
    disc(cr, 80, 18, 9, 0xffd23f);
    for (const double x : {30.0, 50.0, 70.0}) {
        // The legs splay by their distance from the middle: x 30 ends at 24, x 50 stays, x 70 ends
        // at 76. The base drawn next covers their feet.
        line(cr, x, 68, x + (x - 50) * 0.3, 86, 4);
    }
    box(cr, 22, 84, 56, 7, 3, 0x9a6a3a);
    cairo_new_path(cr);
    cairo_move_to(cr, 14, 44);
    cairo_curve_to(cr, 16, 72, 84, 72, 86, 44);
    cairo_close_path(cr);
    paint(cr, 0xd9a441);
    cairo_new_path(cr);
    // The rim is a unit circle stretched to 36 x 7. The restore comes before painting, so the ink
    // keeps an even width; the path itself isn't part of the saved state and stays.
    cairo_save(cr);
    cairo_translate(cr, 50, 44);
    cairo_scale(cr, 36, 7);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    paint(cr, 0xfff1c9);
    for (int k = 1; k < 6; ++k) {
        // The marks run inward as they go down the bowl: the first goes from x 28.7 to about 37.2,
        // the middle one stays close to 50.
        const double x = 18 + k * 10.7;
        line(cr, x, 44, 50 + (x - 50) * 0.6, 62, 1.2);
    }
    line(cr, 50, 40, 68, 28, 3);
}

void rainGauge(cairo_t* cr) {
    drop(cr, 30, 18, 5);
    drop(cr, 50, 12, 5);
    drop(cr, 70, 20, 5);
    box(cr, 18, 76, 64, 16, 3, 0xb8b0a4);
    box(cr, 34, 30, 32, 48, 3, 0x6f95b8);
    for (int k = 0; k < 4; ++k) {
        line(cr, 34, 40 + k * 10, 42, 40 + k * 10, 1.8);
    }
    // The opening is drawn last to cover the cylinder's top edge; its half width of 16 around x 50
    // matches the box from 34 to 66.
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, 50, 30);
    cairo_scale(cr, 16, 4);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    paint(cr, 0x9fd6ff);
}

void abacus(cairo_t* cr) {
    box(cr, 10, 16, 80, 68, 5, 0x8b5a2b);
    cairo_new_path(cr);
    cairo_rectangle(cr, 17, 23, 66, 54);
    paint(cr, 0xfff1d6);
    for (int k = 0; k < 5; ++k) {
        const double x = 25 + k * 12.5;
        line(cr, x, 23, x, 77, 1.6);
        disc(cr, x, 30, 5, 0xe5533d);
        for (int b = 0; b < 3; ++b) {
            // Odd rods hold their lower beads 3 units further down: 53, 62 and 71 instead of 50,
            // 59 and 68. At a step of 9 the beads of radius 5 overlap a little.
            disc(cr, x, 50 + b * 9 + (k % 2) * 3, 5, 0x3d8be5);
        }
    }
    // The crossbar comes after the rods so that it covers them between the upper and lower beads.
    cairo_new_path(cr);
    cairo_rectangle(cr, 17, 38, 66, 5);
    paint(cr, 0x8b5a2b, 1.6);
}

void paper(cairo_t* cr) {
    // The rear sheet goes first, so the front sheet hides all but its edges.
    shape(cr, {{26, 22}, {78, 16}, {84, 76}, {32, 82}}, 0xf3e6c8);
    shape(cr, {{18, 26}, {70, 24}, {72, 84}, {20, 86}}, 0xfffbef);
    for (int k = 0; k < 5; ++k) {
        line(cr, 28, 38 + k * 9, 62, 37 + k * 9, 1.4);
    }
    line(cr, 60, 88, 86, 40, 5);
    shape(cr, {{84, 36}, {92, 28}, {90, 42}}, 0x333333);
}

void turtleShip(cairo_t* cr) {
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 82);
    for (int k = 0; k < 5; ++k) {
        // One wave is 20 wide and starts where the last one ended. The control points lie above
        // and below y 82, which makes a crest and then a trough; five waves reach x 100, where the
        // water is closed along the bottom.
        cairo_curve_to(cr, k * 20 + 5, 76, k * 20 + 15, 88, k * 20 + 20, 82);
    }
    cairo_line_to(cr, 100, 100);
    cairo_line_to(cr, 0, 100);
    cairo_close_path(cr);
    paint(cr, 0x4aa8e8);
    shape(cr, {{8, 58}, {92, 58}, {82, 80}, {16, 80}}, 0x9a5b2e);
    cairo_new_path(cr);
    cairo_move_to(cr, 14, 58);
    cairo_curve_to(cr, 20, 28, 76, 28, 84, 58);
    cairo_close_path(cr);
    paint(cr, 0x3f8f5a);
    for (int k = 0; k < 6; ++k) {
        const double x = 24 + k * 10;
        // Lifts the spikes along a sine arch to follow the curved roof: the outermost sit at about
        // y 41.9, the two in the middle at about 36.3.
        const double y = 44 - std::sin((k + 0.5) / 6.0 * kPi) * 8;
        shape(cr, {{x - 3, y + 2}, {x, y - 6}, {x + 3, y + 2}}, 0xdddddd);
    }
    shape(cr, {{84, 56}, {96, 44}, {98, 54}, {90, 62}}, 0xe0b04a);
    disc(cr, 93, 50, 1.4, 0x222222);
    // The oars come last, because they cross both the hull and the water.
    for (int k = 0; k < 4; ++k) {
        line(cr, 26 + k * 14, 72, 22 + k * 14, 90, 2);
    }
}

void compass(cairo_t* cr) {
    disc(cr, 50, 52, 38, 0xc98f42);
    disc(cr, 50, 52, 31, 0xfff7e4);
    for (int k = 0; k < 16; ++k) {
        const double a = k * kPi / 8;
        // Sixteen marks stand 22.5 degrees apart. Every fourth one starts at radius 23 instead of
        // 27, so the four main directions get the longer marks.
        const double inner = k % 4 == 0 ? 23 : 27;
        line(cr, 50 + inner * std::cos(a), 52 + inner * std::sin(a), 50 + 30 * std::cos(a),
             52 + 30 * std::sin(a), 1.4);
    }
    // The two halves of the needle share the base from x 43 to 57 at y 52; the pin drawn
    // afterwards covers the middle of that seam.
    shape(cr, {{50, 26}, {57, 52}, {43, 52}}, 0xe5533d);
    shape(cr, {{50, 78}, {57, 52}, {43, 52}}, 0x3d6fe5);
    disc(cr, 50, 52, 3.5, 0xffd23f);
}

void metalType(cairo_t* cr) {
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col) {
            // The second row is shifted 6 to the right and 32 down, so its last block spans x 72
            // to 94 and still fits the design space.
            const double x = 12 + col * 27 + row * 6;
            const double y = 22 + row * 32;
            box(cr, x, y, 22, 28, 3, row == 0 ? 0xb9c2cc : 0xa2acb8);
            // A raised mirrored glyph on each face.
            line(cr, x + 6, y + 8, x + 16, y + 8, 2.2);
            line(cr, x + 11, y + 8, x + 11, y + 21, 2.2);
            // In the middle column this stroke starts 4 lower and slopes up; in the other two it
            // is level.
            line(cr, x + 6, y + 15 + (col % 2) * 4, x + 16, y + 15, 2.2);
        }
    }
    shape(cr, {{10, 90}, {90, 90}, {86, 84}, {14, 84}}, 0x7a5230);
}

void printingPress(cairo_t* cr) {
    box(cr, 14, 14, 10, 78, 2, 0x8b5a2b);
    box(cr, 76, 14, 10, 78, 2, 0x8b5a2b);
    box(cr, 10, 12, 80, 10, 3, 0x6d4520);
    box(cr, 46, 22, 8, 22, 2, 0x9aa3ad);
    for (int k = 0; k < 4; ++k) {
        // The screw's thread: four slanted lines, each dropping 3 across the shaft, from y 25 down
        // to 43, just inside the shaft's end at 44.
        line(cr, 46, 25 + k * 5, 54, 28 + k * 5, 1.4);
    }
    line(cr, 30, 30, 70, 30, 3.5);
    box(cr, 30, 44, 40, 8, 2, 0x6d4520);
    box(cr, 24, 60, 52, 6, 2, 0x6d4520);
    shape(cr, {{30, 60}, {70, 60}, {72, 54}, {32, 54}}, 0xfffbef);
    box(cr, 10, 86, 80, 8, 2, 0x6d4520);
}

void pendulumClock(cairo_t* cr) {
    box(cr, 30, 8, 40, 86, 6, 0x8b5a2b);
    disc(cr, 50, 30, 15, 0xfff7e4);
    for (int k = 0; k < 12; ++k) {
        const double a = k * kPi / 6;
        // With radius 0.5 the ink of 2.6 covers the whole dot, so the marks appear as ink dots of
        // radius 1.8 and the fill colour doesn't show.
        disc(cr, 50 + 12 * std::cos(a), 30 + 12 * std::sin(a), 0.5, 0x222222);
    }
    line(cr, 50, 30, 50, 20, 2.4);
    line(cr, 50, 30, 57, 33, 2.4);
    box(cr, 38, 50, 24, 38, 3, 0x3b2a1a);
    line(cr, 50, 52, 44, 78, 1.6);
    // Drawn after the rod, so the bob hides the rod's lower end.
    disc(cr, 44, 80, 5, 0xffc83d);
}

void telescope(cairo_t* cr) {
    star(cr, 84, 16, 7, 0xffd23f);
    star(cr, 64, 10, 4, 0xffd23f);
    line(cr, 46, 58, 28, 92, 3);
    line(cr, 48, 58, 50, 94, 3);
    line(cr, 50, 58, 70, 92, 3);
    // The tube is laid out flat around the origin and turned as one piece, by about 31.5 degrees
    // with the right end up. Its parts overlap by 2 units to hide the joints. The legs are drawn
    // before it, so their tops vanish behind the tube.
    cairo_save(cr);
    cairo_translate(cr, 46, 52);
    cairo_rotate(cr, -0.55);
    box(cr, -36, -7, 46, 14, 3, 0x3d6fe5);
    box(cr, 8, -9, 30, 18, 3, 0xe0b04a);
    box(cr, -42, -5, 8, 10, 2, 0x2b2b2b);
    cairo_restore(cr);
}

void hotAirBalloon(cairo_t* cr) {
    // Three envelopes, each narrower than the one before, meet at the crown (50, 6) and end at y
    // 62. Painted from wide to narrow, the outer ones remain visible only as stripes at the sides.
    cairo_new_path(cr);
    cairo_move_to(cr, 38, 62);
    cairo_curve_to(cr, 6, 44, 14, 6, 50, 6);
    cairo_curve_to(cr, 86, 6, 94, 44, 62, 62);
    cairo_close_path(cr);
    paint(cr, 0x3d8be5);
    cairo_new_path(cr);
    cairo_move_to(cr, 44, 62);
    cairo_curve_to(cr, 30, 44, 34, 6, 50, 6);
    cairo_curve_to(cr, 66, 6, 70, 44, 56, 62);
    cairo_close_path(cr);
    paint(cr, 0xffd23f, 1.6);
    cairo_new_path(cr);
    cairo_move_to(cr, 48, 62);
    cairo_curve_to(cr, 44, 40, 46, 6, 50, 6);
    cairo_curve_to(cr, 54, 6, 56, 40, 52, 62);
    cairo_close_path(cr);
    paint(cr, 0xe5533d, 1.6);
    line(cr, 38, 62, 42, 78, 1.6);
    line(cr, 62, 62, 58, 78, 1.6);
    // The basket's top at y 76 covers the rope ends, which reach down to 78.
    box(cr, 40, 76, 20, 14, 2, 0x9a6a3a);
}

void steamEngine(cairo_t* cr) {
    disc(cr, 30, 12, 6, 0xeeeeee);
    disc(cr, 40, 8, 5, 0xeeeeee);
    box(cr, 22, 18, 12, 26, 2, 0x555a60);
    box(cr, 10, 40, 54, 30, 8, 0x7a8794);
    for (int k = 0; k < 3; ++k) {
        line(cr, 20 + k * 16, 40, 20 + k * 16, 70, 1.4);
    }
    disc(cr, 72, 66, 20, 0xc0392b);
    // The lighter disc inside the first leaves a wheel rim 6 units wide.
    disc(cr, 72, 66, 14, 0xfff1d6);
    for (int k = 0; k < 4; ++k) {
        const double a = k * kPi / 4;
        // Each line crosses the whole wheel, so four of them at 45 degree steps make eight spokes.
        // The hub drawn next covers the crossing.
        line(cr, 72 - 14 * std::cos(a), 66 - 14 * std::sin(a), 72 + 14 * std::cos(a),
             66 + 14 * std::sin(a), 2);
    }
    disc(cr, 72, 66, 4, 0x555a60);
    line(cr, 52, 56, 72, 66, 3.5);
    box(cr, 6, 84, 88, 8, 2, 0x6d4520);
}

void battery(cairo_t* cr) {
    for (int k = 0; k < 8; ++k) {
        // Stacks the plates from the bottom up: the first at y 78, the eighth at 22. A step of 8
        // with a height of 7 leaves a gap of 1, and the ink closes it.
        const double y = 78 - k * 8;
        box(cr, 32, y, 36, 7, 3, k % 2 == 0 ? 0xd9843a : 0xb9c2cc);
    }
    box(cr, 26, 84, 48, 8, 2, 0x8b5a2b);
    line(cr, 28, 20, 28, 84, 2.4);
    line(cr, 72, 20, 72, 84, 2.4);
    // One wire leaves the lowest plate at y 82, the other the top plate at y 22.
    cairo_new_path(cr);
    cairo_move_to(cr, 32, 82);
    cairo_curve_to(cr, 10, 82, 8, 40, 18, 24);
    stroke(cr, hex(0xe5533d), 3);
    cairo_new_path(cr);
    cairo_move_to(cr, 68, 22);
    cairo_curve_to(cr, 90, 22, 92, 40, 82, 24);
    stroke(cr, hex(0x3d6fe5), 3);
    shape(cr, {{46, 4}, {38, 16}, {48, 16}, {42, 26}, {58, 12}, {50, 12}, {56, 4}}, 0xffd23f);
}

void lightBulb(cairo_t* cr) {
    for (int k = 0; k < 7; ++k) {
        // From pi to 2 pi the angle passes over the top, so the seven rays fan from left to right
        // and none points down at the socket.
        const double a = kPi + k * kPi / 6;
        line(cr, 50 + 36 * std::cos(a), 40 + 36 * std::sin(a), 50 + 44 * std::cos(a),
             40 + 44 * std::sin(a), 2.6);
    }
    cairo_new_path(cr);
    // The arc sweeps over the top and stays open at the bottom, ending at about (70, 56.6). The
    // lines then run in to the neck at x 60 and 40, and closing the path leads back to the arc's
    // start.
    cairo_arc(cr, 50, 40, 26, kPi * 0.78, kPi * 2.22);
    cairo_line_to(cr, 60, 70);
    cairo_line_to(cr, 40, 70);
    cairo_close_path(cr);
    paint(cr, 0xfff3a0);
    cairo_new_path(cr);
    cairo_move_to(cr, 44, 68);
    cairo_line_to(cr, 44, 46);
    cairo_line_to(cr, 48, 40);
    cairo_line_to(cr, 52, 46);
    cairo_line_to(cr, 56, 40);
    cairo_line_to(cr, 56, 68);
    stroke(cr, hex(0xe07a1f), 1.8);
    for (int k = 0; k < 3; ++k) {
        box(cr, 39, 70 + k * 6, 22, 6, 2, 0xaab2bb);
    }
    box(cr, 44, 88, 12, 5, 2, 0x555a60);
}

void phonograph(cairo_t* cr) {
    box(cr, 12, 62, 52, 26, 3, 0x8b5a2b);
    box(cr, 18, 52, 40, 10, 3, 0x444444);
    line(cr, 52, 52, 60, 36, 3);
    cairo_new_path(cr);
    cairo_move_to(cr, 56, 40);
    cairo_line_to(cr, 64, 34);
    cairo_line_to(cr, 92, 6);
    cairo_curve_to(cr, 98, 20, 96, 34, 90, 44);
    cairo_line_to(cr, 62, 42);
    cairo_close_path(cr);
    paint(cr, 0xe0b04a);
    disc(cr, 20, 24, 4, 0x3b2a1a);
    line(cr, 24, 24, 24, 8, 2);
    line(cr, 24, 8, 32, 12, 2);
    disc(cr, 38, 32, 3.5, 0x3b2a1a);
    line(cr, 41.5, 32, 41.5, 18, 2);
}

void telephone(cairo_t* cr) {
    shape(cr, {{18, 90}, {82, 90}, {72, 52}, {28, 52}}, 0x2d2d2d);
    disc(cr, 50, 72, 14, 0xeeeeee);
    for (int k = 0; k < 8; ++k) {
        // Ten finger-hole places stand 36 degrees apart, starting at the top and going clockwise;
        // only eight are used, which leaves a gap at the upper left.
        const double a = k * kPi / 5 - kPi / 2;
        disc(cr, 50 + 9 * std::cos(a), 72 + 9 * std::sin(a), 2, 0x2d2d2d);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, 14, 40);
    cairo_curve_to(cr, 14, 18, 86, 18, 86, 40);
    stroke(cr, kInk, 11);
    cairo_new_path(cr);
    cairo_move_to(cr, 14, 40);
    cairo_curve_to(cr, 14, 18, 86, 18, 86, 40);
    stroke(cr, hex(0xe5533d), 7);
    box(cr, 6, 34, 18, 14, 5, 0xe5533d);
    box(cr, 76, 34, 18, 14, 5, 0xe5533d);
}

void bicycle(cairo_t* cr) {
    for (const double x : {24.0, 76.0}) {
        disc(cr, x, 66, 20, 0xfff1d6);
        disc(cr, x, 66, 3, 0x555a60);
        for (int k = 0; k < 4; ++k) {
            const double a = k * kPi / 4;
            line(cr, x - 19 * std::cos(a), 66 - 19 * std::sin(a), x + 19 * std::cos(a),
                 66 + 19 * std::sin(a), 1.2);
        }
    }
    // The 1817 running machine: a wooden beam, a saddle and a steering bar, no pedals.
    line(cr, 24, 66, 30, 44, 3);
    line(cr, 76, 66, 70, 30, 3);
    box(cr, 26, 40, 50, 8, 3, 0x9a5b2e);
    box(cr, 38, 32, 16, 8, 3, 0x3b2a1a);
    line(cr, 62, 26, 78, 26, 4);
}

void airplane(cairo_t* cr) {
    disc(cr, 78, 18, 8, 0xffffff);
    disc(cr, 86, 20, 6, 0xffffff);
    box(cr, 8, 30, 84, 8, 3, 0xf3e6c8);
    box(cr, 8, 58, 84, 8, 3, 0xf3e6c8);
    for (const double x : {16.0, 34.0, 66.0, 84.0}) {
        // The struts run from y 38 to 58, which is exactly the gap between the two wings.
        line(cr, x, 38, x, 58, 1.8);
    }
    box(cr, 40, 44, 20, 10, 3, 0x9a6a3a);
    shape(cr, {{44, 44}, {56, 44}, {53, 38}, {47, 38}}, 0x555a60);
    box(cr, 24, 76, 52, 6, 2, 0xf3e6c8);
    line(cr, 50, 66, 50, 76, 1.8);
    // The propeller is a unit circle stretched to 3 x 16, reaching from y 33 to 65. It is drawn
    // last, in front of body and wings.
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, 50, 49);
    cairo_scale(cr, 3, 16);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    paint(cr, 0x8b5a2b, 1.4);
}

void television(cairo_t* cr) {
    line(cr, 50, 22, 34, 6, 2.4);
    line(cr, 50, 22, 68, 6, 2.4);
    box(cr, 10, 22, 80, 62, 8, 0x9a5b2e);
    box(cr, 18, 30, 50, 46, 10, 0x7fd0c8);
    disc(cr, 80, 40, 4, 0xe0b04a);
    disc(cr, 80, 54, 4, 0xe0b04a);
    line(cr, 26, 62, 42, 44, 1.6);
    line(cr, 42, 44, 58, 62, 1.6);
    line(cr, 22, 84, 18, 94, 3);
    line(cr, 78, 84, 82, 94, 3);
}

void computer(cairo_t* cr) {
    // A room-sized machine of the 1940s: cabinets of lamps, dials and plugged cables.
    for (int c = 0; c < 3; ++c) {
        // Cabinets 26 wide at a step of 29 leave gaps of 3: they start at x 8, 37 and 66.
        const double x = 8 + c * 29;
        box(cr, x, 14, 26, 74, 3, 0x5f6b78);
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 3; ++col) {
                // The yellow lamp moves with row, column and cabinet: in the first cabinet it is
                // column 0 in row 0 and column 2 in row 1, so the yellow lamps form diagonals.
                disc(cr, x + 6 + col * 7, 22 + row * 7, 2,
                     (row + col + c) % 3 == 0 ? 0xffd23f : 0xe5533d);
            }
        }
        disc(cr, x + 13, 58, 6, 0xeeeeee);
        line(cr, x + 13, 58, x + 17, 54, 1.4);
    }
    // The cables hang from one cabinet to the next, so they have to wait until the cabinets are
    // painted.
    cairo_new_path(cr);
    cairo_move_to(cr, 20, 72);
    cairo_curve_to(cr, 30, 90, 44, 90, 50, 72);
    stroke(cr, hex(0x2d2d2d), 2.4);
    cairo_new_path(cr);
    cairo_move_to(cr, 50, 76);
    cairo_curve_to(cr, 60, 92, 74, 92, 80, 74);
    stroke(cr, hex(0x2d2d2d), 2.4);
    box(cr, 4, 88, 92, 6, 2, 0x3b2a1a);
}

using ArtDrawer = void (*)(cairo_t*);

// The one list of known codes. The count is part of the type, so a new entry needs a larger number
// here.
constexpr std::array<std::pair<std::string_view, ArtDrawer>, 20> kArt{{
    {"sundial", sundial},
    {"rain_gauge", rainGauge},
    {"abacus", abacus},
    {"paper", paper},
    {"turtle_ship", turtleShip},
    {"compass", compass},
    {"metal_type", metalType},
    {"printing_press", printingPress},
    {"pendulum_clock", pendulumClock},
    {"telescope", telescope},
    {"hot_air_balloon", hotAirBalloon},
    {"steam_engine", steamEngine},
    {"battery", battery},
    {"light_bulb", lightBulb},
    {"phonograph", phonograph},
    {"telephone", telephone},
    {"bicycle", bicycle},
    {"airplane", airplane},
    {"television", television},
    {"computer", computer},
}};

ArtDrawer findArt(std::string_view code) {
    for (const auto& [name, drawer] : kArt) {
        if (name == code) {
            return drawer;
        }
    }
    return nullptr;
}

// Unlike box, this fills without ink, so neighbouring colours meet directly. The fill colour stays
// set on cr.
void band(cairo_t* cr, double x, double y, double w, double h, unsigned fill) {
    cairo_new_path(cr);
    cairo_rectangle(cr, x, y, w, h);
    setColor(cr, hex(fill));
    cairo_fill(cr);
}

void taegeukFlag(cairo_t* cr, double w, double h) {
    band(cr, 0, 0, w, h, 0xffffff);
    const double cx = w / 2;
    const double cy = h / 2;
    const double r = h * 0.25;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, 0.59);
    cairo_new_path(cr);
    // The red half: the upper half circle, then a small half circle bulging down on the right,
    // then one run backwards that cuts into the red on the left. The blue half below follows the
    // same S curve from the other side, so the two fill the disc.
    cairo_arc(cr, 0, 0, r, kPi, 2 * kPi);
    cairo_arc(cr, r / 2, 0, r / 2, 0, kPi);
    cairo_arc_negative(cr, -r / 2, 0, r / 2, 0, kPi);
    setColor(cr, hex(0xcd2e3a));
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, r, 0, kPi);
    cairo_arc(cr, -r / 2, 0, r / 2, kPi, 2 * kPi);
    cairo_arc_negative(cr, r / 2, 0, r / 2, kPi, 2 * kPi);
    setColor(cr, hex(0x0047a0));
    cairo_fill(cr);
    cairo_restore(cr);
    // The four trigrams, three bars each, on the diagonals.
    const double bar = h * 0.035;
    for (int k = 0; k < 4; ++k) {
        const double a = kPi / 4 + k * kPi / 2 + (k % 2 == 0 ? 0 : 0);
        cairo_save(cr);
        cairo_translate(cr, cx + std::cos(a + 0.0) * w * 0.29, cy + std::sin(a) * h * 0.36);
        cairo_rotate(cr, a + kPi / 2);
        for (int b = 0; b < 3; ++b) {
            cairo_new_path(cr);
            // Bars 1.4 thick at a step of 2.2, in units of bar, leave gaps of 0.8. At h 200 that
            // is 9.8 thick with gaps of 5.6.
            cairo_rectangle(cr, -h * 0.12, -bar * 3 + b * bar * 2.2, h * 0.24, bar * 1.4);
            setColor(cr, hex(0x000000));
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
}

void unionFlag(cairo_t* cr, double w, double h) {
    band(cr, 0, 0, w, h, 0x012169);
    // Butt caps end the diagonals at the corners rather than adding half a width beyond them. This
    // setting remains on cr after the call.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    for (const auto& [width, color] : {std::pair{h * 0.2, 0xffffffU}, {h * 0.07, 0xc8102eU}}) {
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, w, h);
        cairo_move_to(cr, w, 0);
        cairo_line_to(cr, 0, h);
        stroke(cr, hex(color), width);
    }
    // The upright cross has to cover the diagonals, and white goes before red. At h 100 the white
    // arm is 28 wide and the red one 16, which leaves 6 of white on each side.
    band(cr, 0, h * 0.36, w, h * 0.28, 0xffffff);
    band(cr, w / 2 - h * 0.14, 0, h * 0.28, h, 0xffffff);
    band(cr, 0, h * 0.42, w, h * 0.16, 0xc8102e);
    band(cr, w / 2 - h * 0.08, 0, h * 0.16, h, 0xc8102e);
}

void starsAndStripes(cairo_t* cr, double w, double h) {
    for (int k = 0; k < 13; ++k) {
        // Even stripes are red, so the first and the thirteenth both are. The extra 0.5 lets each
        // stripe reach under the next, so no seam shows between them.
        band(cr, 0, k * h / 13, w, h / 13 + 0.5, k % 2 == 0 ? 0xb22234 : 0xffffff);
    }
    // The blue field is exactly seven stripes high, so its lower edge falls on a stripe boundary.
    band(cr, 0, 0, w * 0.42, h * 7 / 13, 0x3c3b6e);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 5; ++col) {
            cairo_new_path(cr);
            cairo_arc(cr, w * (0.05 + col * 0.08), h * (0.07 + row * 0.13), h * 0.025, 0, 2 * kPi);
            setColor(cr, hex(0xffffff));
            cairo_fill(cr);
        }
    }
}

void fiveStars(cairo_t* cr, double w, double h) {
    band(cr, 0, 0, w, h, 0xde2910);
    // A star without ink, sized from the flag's height. After cairo_new_path the first
    // cairo_line_to acts as a move.
    const auto plain = [&](double x, double y, double r) {
        cairo_new_path(cr);
        for (int k = 0; k < 10; ++k) {
            const double a = -kPi / 2 + k * kPi / 5;
            const double d = k % 2 == 0 ? r : r * 0.4;
            cairo_line_to(cr, x + d * std::cos(a), y + d * std::sin(a));
        }
        cairo_close_path(cr);
        setColor(cr, hex(0xffde00));
        cairo_fill(cr);
    };
    plain(w * 0.17, h * 0.27, h * 0.16);
    plain(w * 0.33, h * 0.1, h * 0.05);
    plain(w * 0.4, h * 0.2, h * 0.05);
    plain(w * 0.4, h * 0.35, h * 0.05);
    plain(w * 0.33, h * 0.45, h * 0.05);
}

}  // namespace

// Uses the same lookup as drawInventionArt, so a code accepted here is one that can be drawn.
bool isInventionArt(std::string_view code) {
    return findArt(code) != nullptr;
}

// (x, y) is the top left corner of the square. At (10, 20) with size 200 the design point (50, 50)
// lands on (110, 120). An unknown code draws nothing.
void drawInventionArt(cairo_t* cr, std::string_view code, double x, double y, double size) {
    const ArtDrawer drawer = findArt(code);
    if (drawer == nullptr) {
        return;
    }
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, size / 100.0, size / 100.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    drawer(cr);
    cairo_restore(cr);
}

// Has to name the same countries as the branches of drawFlag, since the two lists are kept by
// hand. Codes match only in lower case.
bool isFlagCountry(std::string_view country) {
    for (const std::string_view known : {"kr", "cn", "de", "nl", "fr", "gb", "it", "us"}) {
        if (known == country) {
            return true;
        }
    }
    return false;
}

// Starts at the origin of cr, so the caller moves the flag into place first. An unknown country
// draws nothing.
void drawFlag(cairo_t* cr, std::string_view country, double w, double h) {
    // 'across' stacks the colours from top to bottom; otherwise they run from left to right. At h
    // 90 the bands start at 0, 30 and 60 and are 30.5 high, the overlap hiding the seams.
    const auto stripes = [&](std::array<unsigned, 3> colors, bool across) {
        for (std::size_t k = 0; k < colors.size(); ++k) {
            const double at = static_cast<double>(k) / 3.0;
            if (across) {
                band(cr, 0, at * h, w, h / 3 + 0.5, colors[k]);
            } else {
                band(cr, at * w, 0, w / 3 + 0.5, h, colors[k]);
            }
        }
    };
    if (country == "kr") {
        taegeukFlag(cr, w, h);
    } else if (country == "cn") {
        fiveStars(cr, w, h);
    } else if (country == "de") {
        stripes({0x000000, 0xdd0000, 0xffce00}, true);
    } else if (country == "nl") {
        stripes({0xae1c28, 0xffffff, 0x21468b}, true);
    } else if (country == "fr") {
        stripes({0x0055a4, 0xffffff, 0xef4135}, false);
    } else if (country == "it") {
        stripes({0x009246, 0xffffff, 0xce2b37}, false);
    } else if (country == "gb") {
        unionFlag(cr, w, h);
    } else if (country == "us") {
        starsAndStripes(cr, w, h);
    }
}

}  // namespace quibo::baker
