/*
 * Turns a cairo image surface into PNG bytes in memory with libpng. encodePng checks the format
 * and size, sets up libpng's structs, then converts one row at a time through toRgba into a single
 * reused buffer. libpng passes its output to appendBytes, which grows the result vector. The
 * compression choice is shared by the whole process, so setPngCompression must run before the
 * encodings it should affect. When libpng reports an error, the bytes gathered so far are dropped
 * and the result is empty.
 */
#include "png_writer.hpp"

#include <png.h>

#include <atomic>
#include <csetjmp>

namespace quibo::baker {

namespace {

std::atomic<PngCompression> gCompression{PngCompression::Shipped};

// libpng calls this with each run of finished bytes; the io pointer is the vector that encodePng
// registered, so that vector must stay alive until writing ends.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void noFlush(png_structp /*png*/) {}

// Cairo keeps colours multiplied by their alpha; PNG wants them straight. Written as one plain
// loop over raw bytes: debug and sanitizer builds bake the whole tree in their tests, and there
// every call and checked index in this loop showed.
void toRgba(const std::uint32_t* pixels, int width, bool alpha, png_bytep out) {
    for (int x = 0; x < width; ++x) {
        // Read as a whole native-endian word, which is how cairo defines these formats, so the
        // shifts hold on either byte order. out needs 4 bytes per pixel with alpha and 3 without.
        const std::uint32_t p = pixels[x];
        const std::uint32_t r = (p >> 16) & 0xFFU;
        const std::uint32_t g = (p >> 8) & 0xFFU;
        const std::uint32_t b = p & 0xFFU;
        if (!alpha) {
            out[0] = static_cast<png_byte>(r);
            out[1] = static_cast<png_byte>(g);
            out[2] = static_cast<png_byte>(b);
            out += 3;
            continue;
        }
        const std::uint32_t a = p >> 24;
        if (a == 0xFFU) {
            out[0] = static_cast<png_byte>(r);
            out[1] = static_cast<png_byte>(g);
            out[2] = static_cast<png_byte>(b);
        } else if (a == 0) {
            // Fully clear pixels have no colour to recover, and the division below would be by
            // zero.
            out[0] = 0;
            out[1] = 0;
            out[2] = 0;
        } else {
            // Adding a / 2 rounds to nearest instead of down. With r = 64 and a = 128 this is
            // (16320 + 64) / 128 = 128, the straight value of a half-covered mid red.
            out[0] = static_cast<png_byte>((r * 255 + a / 2) / a);
            out[1] = static_cast<png_byte>((g * 255 + a / 2) / a);
            out[2] = static_cast<png_byte>((b * 255 + a / 2) / a);
        }
        out[3] = static_cast<png_byte>(a);
        out += 4;
    }
}

struct WriteStruct {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Runs on every return from encodePng, including those where one or both pointers are still
    // null, which libpng accepts.
    ~WriteStruct() { png_destroy_write_struct(&png, &info); }
};

}  // namespace

void setPngCompression(PngCompression compression) {
    gCompression = compression;
}

std::vector<std::uint8_t> encodePng(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
        return {};
    }
    const bool alpha = format == CAIRO_FORMAT_ARGB32;
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (data == nullptr || width <= 0 || height <= 0) {
        return {};
    }

    std::vector<std::uint8_t> out;
    // Allocated before setjmp, like everything else here with a destructor, so a jump back skips
    // no cleanup.
    std::vector<png_byte> row(static_cast<std::size_t>(width) * (alpha ? 4 : 3));
    WriteStruct write;
    write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (write.png == nullptr) {
        return {};
    }
    write.info = png_create_info_struct(write.png);
    if (write.info == nullptr) {
        return {};
    }
    // libpng reports its faults by jumping back here; nothing above owns anything unmanaged.
    if (setjmp(png_jmpbuf(write.png)) != 0) {
        return {};
    }
    png_set_write_fn(write.png, &out, appendBytes, noFlush);
    if (gCompression == PngCompression::Fast) {
        png_set_compression_level(write.png, 1);
        // Without row filters libpng skips choosing a filter for each row, which saves time on top
        // of the lower zlib level.
        png_set_filter(write.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    png_set_IHDR(write.png, write.info, static_cast<png_uint_32>(width),
                 static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(write.png, write.info);
    for (int y = 0; y < height; ++y) {
        // Cairo's rows are whole 32-bit pixels, aligned as its stride says.
        const auto* pixels =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        toRgba(pixels, width, alpha, row.data());
        png_write_row(write.png, row.data());
    }
    png_write_end(write.png, write.info);
    return out;
}

}  // namespace quibo::baker
