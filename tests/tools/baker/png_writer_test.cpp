// The baker's PNG bytes decode to the pixels it drew, straight (not premultiplied) alpha
// included, whether compressed for shipping or quickly for a test bake.

#include "png_writer.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace quibo::baker::testing {
namespace {

using Surface = std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)>;

// Holds the read position in the encoded bytes between cairo's calls. The bytes are held by
// reference, so the vector must outlive the Reader; in the test both live for the same loop pass.
struct Reader {
    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;
};

cairo_status_t readChunk(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<Reader*>(closure);
    // The check comes before the copy: a request that runs past the end copies nothing, leaves the
    // position alone and reports a read error. A PNG cut short thus shows up as a bad surface
    // status and not as a read beyond the vector.
    if (reader->at + length > reader->bytes.size()) {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::memcpy(data, reader->bytes.data() + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// Gives one picture with clear, half-transparent and opaque areas. The disc spans x 18 to 34 and
// the rectangle x 3 to 23, so opaque colour also lies over half-transparent colour. The arc ends
// at 6.3, just past a full turn of about 6.283, which closes the disc.
Surface drawn(cairo_format_t format) {
    Surface surface(cairo_image_surface_create(format, 37, 21), cairo_surface_destroy);
    cairo_t* cr = cairo_create(surface.get());
    cairo_set_source_rgba(cr, 0.9, 0.2, 0.1, 0.5);
    cairo_rectangle(cr, 3, 2, 20, 15);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0.1, 0.6, 0.9, 1.0);
    cairo_arc(cr, 26, 10, 8, 0, 6.3);
    cairo_fill(cr);
    cairo_destroy(cr);
    // pixels() reads the surface's memory directly, so pending drawing has to be flushed first.
    cairo_surface_flush(surface.get());
    return surface;
}

std::vector<std::uint32_t> pixels(cairo_surface_t* surface) {
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const bool alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    std::vector<std::uint32_t> out;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            // RGB24 leaves the top byte of a pixel unused. Setting it to 255 makes such a pixel
            // compare as opaque, whatever that byte held and whichever of the two formats the
            // decoder chose.
            out.push_back(alpha ? row[x] : (row[x] | 0xFF000000U));
        }
    }
    return out;
}

TEST(PngWriter, DecodesToTheDrawnPixelsInEveryCompression) {
    for (const cairo_format_t format : {CAIRO_FORMAT_ARGB32, CAIRO_FORMAT_RGB24}) {
        for (const PngCompression compression : {PngCompression::Shipped, PngCompression::Fast}) {
            // encodePng takes no compression argument, so the setting must be in place before the
            // call.
            setPngCompression(compression);
            const Surface original = drawn(format);
            const std::vector<std::uint8_t> png = encodePng(original.get());
            ASSERT_FALSE(png.empty());
            Reader reader{png};
            const Surface decoded(cairo_image_surface_create_from_png_stream(readChunk, &reader),
                                  cairo_surface_destroy);
            ASSERT_EQ(cairo_surface_status(decoded.get()), CAIRO_STATUS_SUCCESS);
            const std::vector<std::uint32_t> want = pixels(original.get());
            const std::vector<std::uint32_t> got = pixels(decoded.get());
            ASSERT_EQ(got.size(), want.size());
            int differing = 0;
            for (std::size_t i = 0; i < want.size(); ++i) {
                // Half-transparent colours lose a little to the straight-alpha round trip.
                const auto channel = [](std::uint32_t p, int shift) {
                    return static_cast<int>((p >> shift) & 0xFFU);
                };
                for (const int shift : {0, 8, 16, 24}) {
                    // A channel may be off by one step: 115 against 114 passes, 115 against 113
                    // counts. The count is per channel, so one bad pixel can add up to four.
                    if (std::abs(channel(want[i], shift) - channel(got[i], shift)) > 1) {
                        ++differing;
                    }
                }
            }
            EXPECT_EQ(differing, 0)
                << "format " << format << " compression " << static_cast<int>(compression);
        }
    }
    // The setting outlives the test, so the shipping value is put back for whatever runs next.
    setPngCompression(PngCompression::Shipped);
}

// A8 holds alpha without colour. The writer reports a refusal through an empty vector, so callers
// must check for that before using the bytes.
TEST(PngWriter, ASurfaceItCannotWriteGivesNoBytes) {
    const Surface a8(cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4), cairo_surface_destroy);
    EXPECT_TRUE(encodePng(a8.get()).empty());
}

}  // namespace
}  // namespace quibo::baker::testing
