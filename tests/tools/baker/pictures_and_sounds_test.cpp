// Number fonts have exactly the cells the game's labels cut them into, with a glyph in every
// cell; the sounds are real, and the title music loops on a whole number of beats.

#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>

#include "bake_fixture.hpp"
#include "synth.hpp"

namespace quibo::baker::testing {
namespace {

struct NumberFont {
    const char* file;
    int cellWidth;
    int cellHeight;
    int glyphs;
};

void PrintTo(const NumberFont& font, std::ostream* out) {
    *out << font.file;
}

class NumberFontTest : public ::testing::TestWithParam<NumberFont> {};

// Alpha of the pixel, premultiplied ARGB32 as cairo keeps it.
int alphaAt(cairo_surface_t* surface, int x, int y) {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    return data[y * stride + x * 4 + 3];
}

TEST_P(NumberFontTest, OneRowOfCellsEachHoldingOneGlyph) {
    const NumberFont font = GetParam();
    const std::string path = std::string(QUIBO_RESOURCES_DIR) + "/" + font.file;
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> png(
        cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy);
    ASSERT_EQ(cairo_surface_status(png.get()), CAIRO_STATUS_SUCCESS) << path;
    EXPECT_EQ(cairo_image_surface_get_width(png.get()), font.cellWidth * font.glyphs);
    EXPECT_EQ(cairo_image_surface_get_height(png.get()), font.cellHeight);
    for (int cell = 0; cell < font.glyphs; ++cell) {
        int inked = 0;
        for (int y = 0; y < font.cellHeight; ++y) {
            for (int x = 0; x < font.cellWidth; ++x) {
                inked += alphaAt(png.get(), cell * font.cellWidth + x, y) > 128 ? 1 : 0;
            }
            // Glyphs stay inside their cell: the cell's edge columns are clear.
            EXPECT_LT(alphaAt(png.get(), cell * font.cellWidth, y), 64)
                << font.file << " cell " << cell;
        }
        EXPECT_GT(inked, font.cellWidth * font.cellHeight / 40) << font.file << " cell " << cell;
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, NumberFontTest,
                         ::testing::Values(NumberFont{"images/game/default_num.png", 31, 42, 14},
                                           NumberFont{"images/game/count_num.png", 42, 50, 10},
                                           NumberFont{"images/game/count_num_stop.png", 42, 50, 10},
                                           NumberFont{"images/game/score_num.png", 78, 84, 15},
                                           NumberFont{"images/game/combo_num.png", 147, 150, 10}),
                         [](const ::testing::TestParamInfo<NumberFont>& c) {
                             const std::string file = fs::path(c.param.file).stem().string();
                             return file;
                         });

TEST(BakedSounds, AreMp3FilesOfReasonableLength) {
    for (const char* name : {"sound/fx_select.mp3", "sound/bgm_title.mp3"}) {
        const auto bytes = readFileBytes(fs::path(QUIBO_RESOURCES_DIR) / name);
        ASSERT_TRUE(bytes) << name;
        ASSERT_GT(bytes->size(), 1000U) << name;
        // An ID3 tag or an MPEG frame header.
        const bool id3 = (*bytes)[0] == 'I' && (*bytes)[1] == 'D' && (*bytes)[2] == '3';
        const bool frame = (*bytes)[0] == 0xFF && ((*bytes)[1] & 0xE0U) == 0xE0U;
        EXPECT_TRUE(id3 || frame) << name;
    }
}

TEST(Synth, ALoopLastsExactlyItsBeatsAndWrapsItsTails) {
    Piece piece;
    piece.tempo = 120;
    piece.length = 4;
    piece.loop = true;
    // A long note at the very end rings on past the loop point.
    piece.notes = {{60, 3.5, 0.5, 0.8, Voice::Bell, 0}};
    const auto samples = render(piece);
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(2 * kSampleRate));
    // Its tail comes back round at the start, so the loop has no hard cut.
    int loudAtStart = 0;
    for (std::size_t i = 0; i < 2000; ++i) {
        loudAtStart = std::max(loudAtStart, std::abs(static_cast<int>(samples[i])));
    }
    EXPECT_GT(loudAtStart, 300);
}

TEST(Synth, NoteNamesAndWavHeader) {
    EXPECT_EQ(noteNumber("A4"), 69);
    EXPECT_EQ(noteNumber("C4"), 60);
    EXPECT_EQ(noteNumber("F#5"), 78);
    EXPECT_EQ(noteNumber("Bb3"), 58);
    EXPECT_EQ(noteNumber("H2"), -1);
    EXPECT_EQ(noteNumber("C"), -1);
    EXPECT_EQ(noteNumber("C10"), -1);
    const auto wav = wavBytes(std::vector<std::int16_t>(10, 0));
    ASSERT_EQ(wav.size(), 44U + 20U);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(wav[40] | (wav[41] << 8), 20);  // data bytes
}

}  // namespace
}  // namespace quibo::baker::testing
