// The viewer renders scene files to pictures: options are checked before anything runs, a
// timeline is held at the frame asked for, a stage is drawn with its backdrop and board, and
// what cannot be shown is reported instead of drawn wrong.

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "board_shape.hpp"
#include "render.hpp"
#include "temp_dir.hpp"
#include "viewer_options.hpp"

namespace quibo::viewer {
namespace {

namespace fs = std::filesystem;

using quibo::test::TempDir;

struct OptionCase {
    std::vector<std::string> arguments;
    const char* error;  // the start of the error; empty when the options are good
};

TEST(ViewerOptions, AreCheckedBeforeAnythingRuns) {
    const OptionCase cases[] = {
        {{"a.csb"}, ""},
        {{"a.csb", "--frame", "12", "--size", "300x650", "--land", "5", "--board", "2"}, ""},
        {{}, "no scene file given"},
        {{"a.csb", "b.csb"}, "only one scene file"},
        {{"a.csb", "--frame"}, "--frame needs a value"},
        {{"a.csb", "--frame", "-3"}, "--frame takes a whole number"},
        {{"a.csb", "--frame", "7x"}, "--frame takes a whole number"},
        {{"a.csb", "--size", "600"}, "--size takes WxH"},
        {{"a.csb", "--size", "600x99999"}, "--size takes WxH"},
        {{"a.csb", "--land", "3"}, "--land and --board go together"},
        {{"a.csb", "--land", "10", "--board", "0"}, "--land is 0..9"},
        {{"a.csb", "--zoom", "2"}, "unknown option --zoom"},
    };
    for (const OptionCase& c : cases) {
        const ParsedOptions parsed = parseViewerOptions(c.arguments);
        const std::string wanted = c.error;
        EXPECT_EQ(parsed.options.has_value(), wanted.empty()) << wanted;
        EXPECT_EQ(parsed.error.rfind(wanted, 0), 0U) << "got: " << parsed.error;
    }
    const ParsedOptions full = parseViewerOptions(
        {"a.csb", "--frame", "12", "--size", "300x650", "--land", "5", "--board", "2"});
    ASSERT_TRUE(full.options);
    EXPECT_EQ(full.options->frame, 12);
    EXPECT_EQ(full.options->width, 300);
    EXPECT_EQ(full.options->height, 650);
    EXPECT_EQ(full.options->assets, defaultAssetRoot());
}

// The baked board layout: u16 columns, u16 rows, 2 x columns header texts, then the cells.
std::vector<std::uint8_t> boardBytes(int columns, int rows, const std::vector<int>& cells) {
    std::vector<std::uint8_t> out{0, static_cast<std::uint8_t>(columns), 0,
                                  static_cast<std::uint8_t>(rows)};
    for (int i = 0; i < 2 * columns; ++i) {
        out.insert(out.end(), {0, 1, 'c'});
    }
    for (const int cell : cells) {
        const auto u = static_cast<std::uint32_t>(cell);
        out.insert(out.end(),
                   {static_cast<std::uint8_t>(u >> 24U), static_cast<std::uint8_t>(u >> 16U),
                    static_cast<std::uint8_t>(u >> 8U), static_cast<std::uint8_t>(u)});
    }
    return out;
}

TEST(BoardShape, TheFirstFileRowIsTheTopAndCellsItLeavesOutArePlayable) {
    // Two rows of three: the top row has a hole at the left, the bottom one at the right.
    const BoardShapeRead read = decodeBoardShape(boardBytes(3, 2, {-1, 0, 0, 0, 0, -1}));
    ASSERT_TRUE(read.shape) << read.error;
    const auto& playable = read.shape->playable;
    EXPECT_FALSE(playable[0][1]);
    EXPECT_TRUE(playable[0][0]);
    EXPECT_FALSE(playable[2][0]);
    EXPECT_TRUE(playable[2][1]);
    EXPECT_TRUE(playable[7][8]);  // not covered by the file
}

TEST(BoardShape, BadFilesGiveAReasonInsteadOfAShape) {
    std::vector<std::uint8_t> cut = boardBytes(2, 2, {0, 0, 0, 0});
    cut.resize(cut.size() - 2);
    const std::pair<std::vector<std::uint8_t>, const char*> cases[] = {
        {{0, 2}, "the board file is too short for its header"},
        {boardBytes(9, 1, std::vector<int>(9, 0)), "a board has at most 8 columns and 9 rows"},
        {{0, 2, 0, 1, 0, 5, 'a'}, "the board file ends inside its header"},
        {cut, "the board file ends inside its cells"},
    };
    for (const auto& [bytes, error] : cases) {
        const BoardShapeRead read = decodeBoardShape(bytes);
        EXPECT_FALSE(read.shape) << error;
        EXPECT_EQ(read.error, error);
    }
}

struct Pixel {
    int r = 0, g = 0, b = 0;
};

// The colour at a point of a PNG given in window pixels from the top-left.
Pixel pixelAt(const std::string& png, int x, int y) {
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> loaded(IMG_Load(png.c_str()),
                                                                SDL_FreeSurface);
    if (!loaded) {
        return {-1, -1, -1};
    }
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> rgba(
        SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
    const std::uint8_t* p = row + x * 4;
    return {p[0], p[1], p[2]};
}

bool isRed(Pixel p) {
    return p.r > 200 && p.g < 60 && p.b < 60;
}

class ViewerRender : public ::testing::Test {
  protected:
    ViewerRender() {
        // A red square that slides from the left half to the right half in 60 frames.
        write("moving.csb", R"({"version": 1, "root": {"type": "node", "name": "root", "children": [
            {"type": "panel", "name": "square", "size": [200, 200], "anchor": [0.5, 0.5],
             "backgroundColor": [255, 0, 0, 255], "position": [-300, 0]}]},
          "timeline": {"duration": 60, "tracks": [{"node": "square", "property": "position",
            "frames": [{"frame": 0, "value": [-300, 0]}, {"frame": 60, "value": [300, 0]}]}]}})");
        write("still.csb", R"({"version": 1, "root": {"type": "node", "children": [
            {"type": "sprite", "name": "gone", "picture": "images/none.png"}]}})");
    }

    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_.path() / name) << text;
    }

    ViewerOptions options(const std::string& scene) const {
        ViewerOptions o;
        o.scene = scene;
        o.assets = dir_.path().string();
        o.out = (dir_.path() / "out.png").string();
        o.width = 300;
        o.height = 650;
        return o;
    }

    TempDir dir_;
};

TEST_F(ViewerRender, HoldsTheTimelineAtTheFrameAskedFor) {
    ViewerOptions o = options("moving.csb");
    // Window pixels are a quarter of design units here: the square's centre sits 75 pixels
    // either side of the middle (150, 325).
    for (const auto& [frame, redLeft] : {std::pair{0, true}, std::pair{60, false}}) {
        o.frame = frame;
        const RenderResult result = renderScene(o);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.frames, 60);
        EXPECT_EQ(isRed(pixelAt(o.out, 75, 325)), redLeft) << "frame " << frame;
        EXPECT_EQ(isRed(pixelAt(o.out, 225, 325)), !redLeft) << "frame " << frame;
    }
    o.frame = 30;
    ASSERT_TRUE(renderScene(o).ok);
    EXPECT_TRUE(isRed(pixelAt(o.out, 150, 325)));
}

TEST_F(ViewerRender, WhatCannotBeShownIsReported) {
    ViewerOptions past = options("moving.csb");
    past.frame = 61;
    EXPECT_EQ(renderScene(past).error, "frame 61 lies past the timeline's last frame 60");

    ViewerOptions noTimeline = options("still.csb");
    noTimeline.frame = 1;
    EXPECT_EQ(renderScene(noTimeline).error, "the scene file has no timeline to show frame 1");

    EXPECT_FALSE(renderScene(options("absent.csb")).ok);
    EXPECT_FALSE(fs::exists(options("absent.csb").out));

    ViewerOptions board = options("still.csb");
    board.land = 0;
    board.board = 0;
    const RenderResult noBoard = renderScene(board);
    EXPECT_EQ(noBoard.error, "data/array_data_0.data is not in the asset tree");

    // A missing picture still gives a picture, with the name reported.
    const RenderResult missing = renderScene(options("still.csb"));
    ASSERT_TRUE(missing.ok) << missing.error;
    EXPECT_EQ(missing.missingAssets, std::vector<std::string>{"images/none.png"});
}

// The stage drawn from the build's baked tree, as the review pictures are made.
TEST(ViewerStage, DrawsEveryLandsBackdropAndBoardWithNothingMissing) {
    TempDir dir;
    for (int land = 0; land < 10; ++land) {
        ViewerOptions o;
        o.scene = "images/game/gameLayer.csb";
        o.assets = QUIBO_RESOURCES_DIR;
        o.out = (dir.path() / "stage.png").string();
        o.width = 150;
        o.height = 325;
        o.land = land;
        o.board = land;
        const RenderResult result = renderScene(o);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.missingAssets, std::vector<std::string>{}) << "land " << land;
    }
}

TEST(ViewerProgram, ExitsWithOneOnAFaultAndWritesNothing) {
    TempDir dir;
    const fs::path out = dir.path() / "x.png";
    const std::string command = std::string(QUIBO_TOOL_BINARY) + " images/none.csb --out " +
                                out.string() + " --assets " + dir.path().string() +
                                " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace quibo::viewer
