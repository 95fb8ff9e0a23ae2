#pragma once
// A stage opened with tutorial pages for it, and the scene files the pages and their dialog
// read, so the tutorial runs as in the game, frame by frame.

#include <string>

#include "data/table_records.hpp"
#include "stage/tutorial_layer.hpp"
#include "stage_fixture.hpp"
#include "story/dialog_fixture.hpp"
#include "story/dialog_layer.hpp"

namespace quibo::testing {

// No line and no move anywhere: every colour differs from its neighbours two ways round.
inline const std::vector<std::string> kNoMoveBoard = {
    "40123401", "23401234", "01234012", "34012340", "12340123", "40123401", "23401234", "01234012"};

class TutorialTest : public StageTest {
  protected:
    void SetUp() override {
        StageTest::SetUp();
        const auto write = [this](const std::string& name, const std::string& bytes) {
            writeFile(name, bytes);
        };
        writeDialogScenes(write);
        writeFile("images/tutorial/balloon_test.bmp", bmpOfSize(600, 240));
        writeFile("images/tutorial/node_ballon.csb", R"({"version": 1, "root": {
            "name": "node_ballon", "children": [
              {"type": "sprite", "name": "sprite",
               "picture": "images/tutorial/balloon_test.bmp", "anchor": [0.5, 0]},
              {"type": "text", "name": "text", "text": "", "fontSize": 30,
               "position": [0, 120]}]}})");
        writeFile("images/game/hand.csb", R"({"version": 1, "root": {"name": "hand",
            "children": [{"type": "node", "name": "hand"}]},
            "timeline": {"duration": 40, "tracks": [{"node": "hand", "property": "scale",
              "frames": [{"frame": 0, "value": 1.0}, {"frame": 40, "value": 0.9}]}]}})");
        writeFile("images/tutorial/node_tutorial.csb", R"({"version": 1, "root": {
            "name": "node_tutorial", "children": [
              {"type": "sprite", "name": "spriteBG", "picture": "images/tutorial/bg.png",
               "children": [
                 {"type": "text", "name": "text_Title", "text": "", "fontSize": 40},
                 {"type": "node", "name": "nodeSprite"}]}]}})");
        writePng("images/tutorial/bg.png");
        writePng("images/tutorial/page_0.png");
        writeFile("sound/fx_skill_ready.mp3", "not really sound");
    }

    // A page of the stage being played (stage 0 unless told otherwise).
    TutorialData& addPage(int kind, const std::string& text = "가나다", int stage = 0) {
        auto page = kite::make<TutorialData>();
        page->pageKind = kind;
        page->tutorialStage = stage;
        page->titleKr = "제목";
        page->titleEn = "Title";
        page->textKr = text;
        page->textEn = text;
        page->nameKr = "하나";
        page->nameEn = "Hana";
        page->tutorialImage = "page_0.png";
        GameData::getInstance()->tutorialList.push_back(page);
        return *page;
    }

    TutorialLayer* page() const { return game_->tutorialLayer(); }

    // The cell of a block record of the grid, (-1, -1) when it is in none.
    std::pair<int, int> cellOf(const PuzzleBlock* block) const {
        for (int column = 0; column < kBoardColumns; ++column) {
            for (int row = 0; row < kBoardRows; ++row) {
                if (game_->blockAt(column, row) == block) {
                    return {column, row};
                }
            }
        }
        return {-1, -1};
    }

    // The first tap of a move page: it puts the balloon and the shade away.
    void tapAway() { driver().tap(centre(0, 0)); }

    // Drags the block of `from` one cell towards `to` (neighbours), as a finger does.
    void dragCells(std::pair<int, int> from, std::pair<int, int> to) {
        const kite::Vec2 offset{130.0F * static_cast<float>(to.first - from.first),
                                130.0F * static_cast<float>(to.second - from.second)};
        dragBy(from.first, from.second, offset);
    }

    // Makes the move the page shows and lets its turn run out.
    void makeShownMove() {
        ASSERT_NE(page(), nullptr);
        ASSERT_EQ(page()->getType(), 0);
        tapAway();
        dragCells(cellOf(page()->getBlockFrom()), cellOf(page()->getBlockTo()));
        trace();
    }

    // The block of `from` put into the cell of `to` makes a line there.
    bool shownMoveMakesLine(const PuzzleBlock* from, const PuzzleBlock* to) const {
        auto [fc, fr] = cellOf(from);
        auto [tc, tr] = cellOf(to);
        PuzzleBlock& a = *game_->blockAt(fc, fr);
        PuzzleBlock& b = *game_->blockAt(tc, tr);
        std::swap(a.type, b.type);
        const bool line =
            game_->checkValidMove({static_cast<float>(tc), static_cast<float>(tr)}) >= 0;
        std::swap(a.type, b.type);
        return line;
    }

    bool buttonsOn() const {
        bool on = game_->pauseButton->isTouchEnabled();
        for (const auto& button : game_->itemButtons) {
            on = on && button->isTouchEnabled();
        }
        return on;
    }
};

}  // namespace quibo::testing
