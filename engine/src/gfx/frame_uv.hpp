#pragma once
// Texture coordinates of parts of a frame picture, whether the sheet stored it upright or
// turned a quarter clockwise. Parts are given in upright picture pixels from its top-left.

#include <utility>

#include "kite/base/math.hpp"

namespace kite::detail {

struct FrameSource {
    Rect rect;  // in texture pixels, upright size
    bool rotated = false;
    Size textureSize;  // whole texture in pixels
};

inline Vec2 frameUV(const FrameSource& source, float px, float py) {
    const float tw = source.textureSize.width > 0.0F ? source.textureSize.width : 1.0F;
    const float th = source.textureSize.height > 0.0F ? source.textureSize.height : 1.0F;
    if (!source.rotated) {
        return {(source.rect.origin.x + px) / tw, (source.rect.origin.y + py) / th};
    }
    // Turning clockwise sends the picture's top-left corner to the region's top-right.
    return {(source.rect.origin.x + source.rect.size.height - py) / tw,
            (source.rect.origin.y + px) / th};
}

// Corners in the renderer's order: bottom-left, bottom-right, top-right, top-left; flips
// mirror which picture corner lands on which quad corner.
inline void partCorners(const FrameSource& source, const Rect& part, bool flipX, bool flipY,
                        Vec2 (&uv)[4]) {
    const float left = part.minX();
    const float right = part.maxX();
    const float top = part.minY();  // y down inside the picture
    const float bottom = part.maxY();
    uv[0] = frameUV(source, left, bottom);
    uv[1] = frameUV(source, right, bottom);
    uv[2] = frameUV(source, right, top);
    uv[3] = frameUV(source, left, top);
    if (flipX) {
        std::swap(uv[0], uv[1]);
        std::swap(uv[2], uv[3]);
    }
    if (flipY) {
        std::swap(uv[0], uv[3]);
        std::swap(uv[1], uv[2]);
    }
}

}  // namespace kite::detail
