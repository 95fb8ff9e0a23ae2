/*
 * Packs separate PNG frames into one sheet and writes the plist that tells where each landed.
 * packSheet decodes every piece, lets shelfPack choose positions and the sheet's size, paints the
 * frames there and encodes the result. Pictures, positions and pieces are matched by index
 * throughout, so all three lists must stay in input order. An unreadable frame or an oversized
 * sheet stops the work with a message in error and no result.
 */
#include "sheet_packer.hpp"

#include <cairo.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <pugixml.hpp>
#include <sstream>

#include "png_writer.hpp"

namespace quibo::baker {

namespace {

constexpr int kPadding = 2;  // keeps filtering from bleeding a neighbour into a frame
constexpr int kMaxSide = 4096;

using Surface = std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)>;

// Borrows the bytes, which must outlive the reader; at is the next unread position and does not
// pass the end.
struct PngReader {
    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;
};

cairo_status_t readChunk(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<PngReader*>(closure);
    // Comparing with what remains, instead of adding length to at, cannot overflow. A request that
    // runs past the end fails whole, with nothing copied.
    if (reader->bytes.size() - reader->at < length) {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::copy_n(reader->bytes.begin() + static_cast<std::ptrdiff_t>(reader->at), length, data);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

Surface decode(const std::vector<std::uint8_t>& png) {
    PngReader reader{png};
    // The local reader is enough because cairo reads the stream before returning. Bad input gives
    // a surface in an error state, not null, so callers have to check its status.
    return {cairo_image_surface_create_from_png_stream(readChunk, &reader), cairo_surface_destroy};
}

struct Placed {
    int x = 0, y = 0, w = 0, h = 0;
};

// Shelves of frames, tallest first, in a picture as wide as the widest frame or 1024.
std::vector<Placed> shelfPack(const std::vector<Surface>& pictures, int& width, int& height) {
    std::vector<std::size_t> order(pictures.size());
    std::iota(order.begin(), order.end(), 0);
    const auto h = [&](std::size_t i) { return cairo_image_surface_get_height(pictures[i].get()); };
    const auto w = [&](std::size_t i) { return cairo_image_surface_get_width(pictures[i].get()); };
    // Sorts indices, not pictures. Frames of equal height keep their input order, so the same
    // input gives the same layout.
    std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return h(a) > h(b); });
    width = 1024;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // Room for the widest frame with padding on both sides means that any frame fits on a
        // fresh shelf.
        width = std::max(width, w(i) + 2 * kPadding);
    }
    std::vector<Placed> placed(pictures.size());
    int x = kPadding;
    int y = kPadding;
    int shelf = 0;
    for (const std::size_t i : order) {
        // With a width of 1024 and frames 500 wide, the first two start at x = 2 and 504. A third
        // would start at 1006 and need 1508, so it opens a new shelf below the tallest frame of
        // this one.
        if (x + w(i) + kPadding > width) {
            x = kPadding;
            y += shelf + kPadding;
            shelf = 0;
        }
        // Stored under the frame's input index, although the loop runs in height order.
        placed[i] = {x, y, w(i), h(i)};
        x += w(i) + kPadding;
        shelf = std::max(shelf, h(i));
    }
    // Adds the last shelf, which the loop has not yet counted, and the bottom padding. Without any
    // frames this comes to 4.
    height = y + shelf + kPadding;
    return placed;
}

std::string describe(const std::vector<SheetPiece>& pieces, const std::vector<Placed>& placed,
                     const std::string& textureName) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    auto plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    auto root = plist.append_child("dict");
    root.append_child("key").text().set("texture");
    root.append_child("string").text().set(textureName.c_str());
    root.append_child("key").text().set("frames");
    auto frames = root.append_child("dict");
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Placed& p = placed[i];
        // A plist dict is a flat run of keys, each followed directly by its value, so the order of
        // these appends matters.
        frames.append_child("key").text().set(pieces[i].name.c_str());
        auto frame = frames.append_child("dict");
        const std::string size = "{" + std::to_string(p.w) + "," + std::to_string(p.h) + "}";
        // A 500 x 300 frame at (2, 2) becomes "{{2,2},{500,300}}".
        const std::string rect =
            "{{" + std::to_string(p.x) + "," + std::to_string(p.y) + "}," + size + "}";
        frame.append_child("key").text().set("rect");
        frame.append_child("string").text().set(rect.c_str());
        frame.append_child("key").text().set("rotated");
        frame.append_child("false");
        frame.append_child("key").text().set("offset");
        // Frames are packed at full size without trimming, so the offset is zero and sourceSize
        // repeats the size in rect.
        frame.append_child("string").text().set("{0,0}");
        frame.append_child("key").text().set("sourceSize");
        frame.append_child("string").text().set(size.c_str());
    }
    std::ostringstream out;
    doc.save(out, "    ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

}  // namespace

std::optional<PackedSheet> packSheet(const std::vector<SheetPiece>& pieces,
                                     const std::string& textureName, std::string& error) {
    std::vector<Surface> pictures;
    for (const SheetPiece& piece : pieces) {
        pictures.push_back(decode(piece.png));
        if (cairo_surface_status(pictures.back().get()) != CAIRO_STATUS_SUCCESS) {
            error = "frame " + piece.name + " is not a readable picture";
            return std::nullopt;
        }
    }
    int width = 0;
    int height = 0;
    const std::vector<Placed> placed = shelfPack(pictures, width, height);
    // Checked before the sheet is created, so an oversized one costs no memory.
    if (width > kMaxSide || height > kMaxSide) {
        error = "the frames need a picture larger than 4096 x 4096; split the sheet";
        return std::nullopt;
    }
    Surface sheet(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                  cairo_surface_destroy);
    // Declared after the sheet, so the context is destroyed before the surface it draws on.
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr(cairo_create(sheet.get()), cairo_destroy);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // The new sheet starts out fully transparent, and painting covers only the frame's own
        // area, so the padding stays clear.
        cairo_set_source_surface(cr.get(), pictures[i].get(), placed[i].x, placed[i].y);
        cairo_paint(cr.get());
    }
    PackedSheet out;
    out.png = encodePng(sheet.get());
    out.plist = describe(pieces, placed, textureName);
    return out;
}

}  // namespace quibo::baker
