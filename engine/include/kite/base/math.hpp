/*
 * Small structs passed and returned by value, with nearly all arithmetic inline and constexpr.
 * Rect is built from a Vec2 and a Size, and AffineTransform maps Vec2 points, with transformRect
 * carrying whole rectangles through it. Comparisons are exact member by member, without a
 * tolerance, so floats reached by different calculations may differ.
 */
#pragma once
// Value types of 2D space and colour. Design space is y-up, origin at the bottom left,
// rotation in degrees clockwise.

#include <cmath>
#include <cstdint>

namespace kite {

struct Vec2 {
    float x = 0.0F;
    float y = 0.0F;

    constexpr Vec2() = default;
    constexpr Vec2(float px, float py) : x(px), y(py) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // There is no check for zero: s must be non-zero for a finite result.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
    // t is not clamped: from x 10 to x 30, 0.25 gives 15 and 1.5 overshoots to 40.
    static constexpr Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
};

struct Size {
    float width = 0.0F;
    float height = 0.0F;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
};

// As y points up, origin is the bottom left corner and maxY() the top edge. The accessors assume
// sizes that are not negative; a negative width puts maxX() left of minX(), and containsPoint()
// then never succeeds.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr bool operator==(const Rect&) const = default;

    constexpr float minX() const { return origin.x; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr float midX() const { return origin.x + size.width * 0.5F; }
    constexpr float midY() const { return origin.y + size.height * 0.5F; }
    // All four edges count as inside, so a point on the border shared by two adjacent rectangles
    // is in both.
    constexpr bool containsPoint(Vec2 p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    // Tests for a gap on either axis and negates it. Touching counts: x ranges 0..10 and 10..20
    // intersect if the y ranges meet too.
    constexpr bool intersects(const Rect& o) const {
        return !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
    }
    // Smallest rectangle holding both.
    Rect unionWith(const Rect& o) const;
};

struct Color3B {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    constexpr bool operator==(const Color3B&) const = default;

    static const Color3B WHITE;
    static const Color3B BLACK;
};
// Defined out here because Color3B is still incomplete inside its own body, where a constexpr
// member of that type can't be initialised.
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};

struct Color4B {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(std::uint8_t pr, std::uint8_t pg, std::uint8_t pb, std::uint8_t pa)
        : r(pr), g(pg), b(pb), a(pa) {}
    constexpr Color4B(Color3B c, std::uint8_t pa) : r(c.r), g(c.g), b(c.b), a(pa) {}
    constexpr bool operator==(const Color4B&) const = default;
};

// 2D affine transform: | a c tx |
//                      | b d ty |
struct AffineTransform {
    // The defaults form the identity, which is why identity() can return {}. Brace initialisers
    // such as the one in translation() rely on this member order.
    float a = 1.0F, b = 0.0F, c = 0.0F, d = 1.0F, tx = 0.0F, ty = 0.0F;

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The transform that applies `inner` first, then this.
    constexpr AffineTransform operator*(const AffineTransform& inner) const {
        // The inner offset passes through this transform's linear part before tx and ty are added.
        // With a scale of 2 and tx 5 outside and an inner tx of 3, the result is 2 * 3 + 5 = 11;
        // swapping the operands gives 5 + 3 = 8.
        return {a * inner.a + c * inner.b,        b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,        b * inner.c + d * inner.d,
                a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    AffineTransform inverted() const;
    constexpr bool operator==(const AffineTransform&) const = default;
};

// Axis-aligned bounds of a rectangle under a transform.
Rect transformRect(const Rect& r, const AffineTransform& t);

inline constexpr float kPi = 3.14159265358979323846F;
// The sign is kept, so 90 gives about 1.5708. Standard sine and cosine formulas turn
// counter-clockwise when y is up, so a clockwise angle must be negated for them.
constexpr float degreesToRadians(float deg) {
    return deg * kPi / 180.0F;
}

}  // namespace kite
