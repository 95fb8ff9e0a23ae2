// The jigsaw's pieces, put where the game snaps them, make up the land's invention picture
// as the jigsaw's scene shows it: every part of the picture is covered by a piece, no piece
// sticks out of it, and what the pieces show there is the picture itself.

#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "bake_fixture.hpp"

namespace quibo::baker::testing {
namespace {

using Surface = std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)>;

// Where the game puts piece t, in the frame's units (y up).
constexpr std::array<std::array<double, 2>, 4> kTargets{
    {{387.5, 719.5}, {637.0, 803.5}, {723.0, 559.5}, {480.0, 471.5}}};
constexpr int kLands = 10;
// Points this close to the picture's border are left out: the cut's outline runs there.
constexpr int kBorder = 8;
constexpr int kStep = 6;

Surface loadPng(const std::string& name) {
    const std::string path = std::string(QUIBO_RESOURCES_DIR) + "/" + name;
    return Surface(cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy);
}

struct Pixel {
    int a = 0, r = 0, g = 0, b = 0;
};

// Premultiplied ARGB32 as cairo keeps it; outside the picture, clear.
Pixel pixelAt(cairo_surface_t* surface, int x, int y) {
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) ||
        y >= cairo_image_surface_get_height(surface)) {
        return {};
    }
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const auto word = *reinterpret_cast<const std::uint32_t*>(
        data + y * cairo_image_surface_get_stride(surface) + x * 4);
    return {static_cast<int>(word >> 24), static_cast<int>((word >> 16) & 255U),
            static_cast<int>((word >> 8) & 255U), static_cast<int>(word & 255U)};
}

bool near(const Pixel& a, const Pixel& b) {
    constexpr int kTolerance = 16;
    return std::abs(a.r - b.r) <= kTolerance && std::abs(a.g - b.g) <= kTolerance &&
           std::abs(a.b - b.b) <= kTolerance;
}

// The centre of the invention picture in the frame, as the jigsaw's scene places it.
std::array<double, 2> pictureCentre() {
    std::ifstream in(std::string(QUIBO_RESOURCES_DIR) + "/images/puzzlegame/node_puzzle.csb");
    const nlohmann::json scene = nlohmann::json::parse(in);
    for (const auto& bg : scene.at("root").at("children")) {
        for (const auto& child : bg.value("children", nlohmann::json::array())) {
            if (child.value("name", "") == "spriteInventionBG") {
                return {child.at("position")[0].get<double>(),
                        child.at("position")[1].get<double>()};
            }
        }
    }
    ADD_FAILURE() << "node_puzzle.csb has no spriteInventionBG";
    return {0, 0};
}

// Row `land` of the jigsaw list: the picture's file name.
std::string jigsawPicture(int land) {
    std::ifstream in(std::string(QUIBO_CONTENT_DIR) + "/data/puzzle_inventions.tsv");
    std::string line;
    std::getline(in, line);  // the header
    for (int row = 0; std::getline(in, line); ++row) {
        if (row == land) {
            return line;
        }
    }
    return {};
}

class JigsawPiecesTest : public ::testing::TestWithParam<int> {};

TEST_P(JigsawPiecesTest, PiecesAtTheirPlacesMakeUpTheInventionPicture) {
    const int land = GetParam();
    const std::string picture = jigsawPicture(land);
    ASSERT_FALSE(picture.empty());
    Surface whole = loadPng("images/resource/" + picture);
    ASSERT_EQ(cairo_surface_status(whole.get()), CAIRO_STATUS_SUCCESS);
    std::array<Surface, 4> pieces{
        Surface(nullptr, cairo_surface_destroy), Surface(nullptr, cairo_surface_destroy),
        Surface(nullptr, cairo_surface_destroy), Surface(nullptr, cairo_surface_destroy)};
    for (std::size_t t = 0; t < pieces.size(); ++t) {
        pieces[t] = loadPng("images/puzzlegame/piece/p_land" + std::to_string(land) + "_" +
                            std::to_string(t) + ".png");
        ASSERT_EQ(cairo_surface_status(pieces[t].get()), CAIRO_STATUS_SUCCESS) << t;
    }
    const int side = cairo_image_surface_get_width(whole.get());
    const auto centre = pictureCentre();
    // The picture's top-left in the frame (y up).
    const double left = centre[0] - side / 2.0;
    const double top = centre[1] + side / 2.0;
    int covered = 0;
    int matching = 0;
    for (int y = kBorder; y < side - kBorder; y += kStep) {
        for (int x = kBorder; x < side - kBorder; x += kStep) {
            const Pixel want = pixelAt(whole.get(), x, y);
            const double frameX = left + x + 0.5;
            const double frameY = top - y - 0.5;
            int opaque = 0;
            Pixel shown;
            for (std::size_t t = 0; t < pieces.size(); ++t) {
                cairo_surface_t* piece = pieces[t].get();
                // The piece is drawn centred on its place.
                const double px =
                    frameX - kTargets[t][0] + cairo_image_surface_get_width(piece) / 2.0;
                const double py =
                    kTargets[t][1] - frameY + cairo_image_surface_get_height(piece) / 2.0;
                const Pixel got = pixelAt(piece, static_cast<int>(px), static_cast<int>(py));
                if (got.a > 200) {
                    ++opaque;
                    shown = got;
                }
            }
            if (want.a > 250) {
                EXPECT_GE(opaque, 1) << "land " << land << ": no piece covers " << x << "," << y;
                ++covered;
                matching += opaque >= 1 && near(shown, want) ? 1 : 0;
            } else if (want.a == 0) {
                EXPECT_EQ(opaque, 0)
                    << "land " << land << ": a piece sticks out at " << x << "," << y;
            }
        }
    }
    ASSERT_GT(covered, 0);
    // The cut's own outline differs from the picture; everywhere else the pieces show it.
    EXPECT_GT(matching * 100 / covered, 85) << "land " << land;
}

INSTANTIATE_TEST_SUITE_P(EveryLand, JigsawPiecesTest, ::testing::Range(0, kLands));

}  // namespace
}  // namespace quibo::baker::testing
