/*
 * Paints ten digits side by side into an off-screen SDL surface and turns it into a texture.
 * makeDigitAtlas owns the surface from creation to release and calls drawSegments once per digit
 * with the cell's left edge and its mask. If the surface can't be created, the caller gets an
 * empty pointer.
 */
#include "seven_segment.hpp"

#include <SDL.h>

#include <array>
#include <cstdint>

#include "kite/base/log.hpp"

namespace demo {
namespace {

// Segments a..g as bits 0..6: top, top right, bottom right, bottom, bottom left, top left,
// middle.
constexpr std::array<std::uint8_t, 10> kSegments = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                                    0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void drawSegments(SDL_Surface& surface, int originX, std::uint8_t bits, Uint32 color) {
    constexpr int t = 2;  // stroke
    constexpr int w = kDigitWidth - 2;
    constexpr int h = kDigitHeight - 2;
    const int x = originX + 1;
    // With a 20-pixel cell h is 18 and mid is 10: upper bars cover rows 1 to 9, lower bars rows 10
    // to 18, the middle bar rows 9 and 10.
    const int mid = 1 + h / 2;
    // The order must follow the bit order of the mask, since bit i selects rects[i]. Bars overlap
    // at the corners, which is harmless because all are filled with one colour.
    const SDL_Rect rects[7] = {
        {x, 1, w, t},                // top
        {x + w - t, 1, t, h / 2},    // top right
        {x + w - t, mid, t, h / 2},  // bottom right
        {x, 1 + h - t, w, t},        // bottom
        {x, mid, t, h / 2},          // bottom left
        {x, 1, t, h / 2},            // top left
        {x, mid - t / 2, w, t},      // middle
    };
    for (int i = 0; i < 7; ++i) {
        if ((bits >> i) & 1U) {
            SDL_FillRect(&surface, &rects[i], color);
        }
    }
}

}  // namespace

kite::Ptr<kite::Texture> makeDigitAtlas(kite::Renderer& renderer) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kDigitWidth * 10, kDigitHeight, 32,
                                                          SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        kite::log("demo: no surface for digits: %s", SDL_GetError());
        return {};
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, 0));
    // The packed value depends on the surface's format, so it is mapped through that format.
    const Uint32 white = SDL_MapRGBA(surface->format, 255, 255, 255, 255);
    for (int digit = 0; digit < 10; ++digit) {
        drawSegments(*surface, digit * kDigitWidth, kSegments[static_cast<std::size_t>(digit)],
                     white);
    }
    auto texture = kite::Texture::createFromSurface(renderer, surface, kite::PixelFormat::RGBA8888,
                                                    "demo digits");
    SDL_FreeSurface(surface);
    return texture;
}

}  // namespace demo
