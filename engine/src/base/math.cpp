/*
 * Computes bounding rectangles and inverts affine transforms, using plain float arithmetic without
 * tolerances.
 */
#include "kite/base/math.hpp"

#include <algorithm>

namespace kite {

// An empty rectangle still counts by its position: a 2x2 one at the origin joined with an empty
// one at (5, 5) gives 5x5.
Rect Rect::unionWith(const Rect& o) const {
    const float x0 = std::min(minX(), o.minX());
    const float y0 = std::min(minY(), o.minY());
    const float x1 = std::max(maxX(), o.maxX());
    const float y1 = std::max(maxY(), o.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

AffineTransform AffineTransform::inverted() const {
    const float det = a * d - b * c;
    // A transform that flattens the plane has no inverse, so the identity is returned.
    if (det == 0.0F) {
        return identity();
    }
    const float inv = 1.0F / det;
    // Scale 2 with tx 6 has determinant 4 and inverts to scale 0.5 with tx -3.
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

Rect transformRect(const Rect& r, const AffineTransform& t) {
    // All four corners are needed, since under rotation any of them can be the outermost.
    const Vec2 p0 = t.apply({r.minX(), r.minY()});
    const Vec2 p1 = t.apply({r.maxX(), r.minY()});
    const Vec2 p2 = t.apply({r.minX(), r.maxY()});
    const Vec2 p3 = t.apply({r.maxX(), r.maxY()});
    const float x0 = std::min({p0.x, p1.x, p2.x, p3.x});
    const float x1 = std::max({p0.x, p1.x, p2.x, p3.x});
    const float y0 = std::min({p0.y, p1.y, p2.y, p3.y});
    const float y1 = std::max({p0.y, p1.y, p2.y, p3.y});
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace kite
