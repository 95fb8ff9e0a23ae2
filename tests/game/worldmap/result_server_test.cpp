// The result popup against the real game server as it runs by default (sessions and play
// tickets): the cleared stage recorded with its score and stars, a replay that keeps the best,
// and the ending's SET_CLEAR answered into the epilogue's loading screen.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/loading_scene.hpp"
#include "worldmap/result_server_fixture.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo::testing {
namespace {

TEST_F(ResultServerTest, AClearIsRecordedWithItsScoreAndStarsAndAReplayKeepsTheBest) {
    spendBulb();
    const int score = starScore(0, 1) + 10;
    returnFromStage({.stage = 0, .cleared = 0, .score = score});
    ASSERT_TRUE(settle()) << server.log();
    json record = account();
    EXPECT_EQ(record.value("STAGE_CLEAR", -1), 1) << record.dump();
    ASSERT_TRUE(record["STAR"].is_array());
    EXPECT_EQ(record["STAR"][0], 2);
    EXPECT_EQ(record.value("INVENTION_COUNT", -1), 0);
    const auto ranking = server.callAs("/ranking/?nickname=" + encode(data().nickname) + "&stage=1",
                                       record.value("SESSION_TOKEN", ""));
    EXPECT_NE(ranking.text.find(std::to_string(score)), std::string::npos) << ranking.text;

    // Played again for one star: the server keeps two, and nothing more is counted as cleared.
    spendBulb();
    returnFromStage({.stage = 0, .cleared = 1, .score = starScore(0, 0)});
    EXPECT_EQ(data().clearedStages, 1);
    ASSERT_TRUE(settle()) << server.log();
    record = account();
    EXPECT_EQ(record.value("STAGE_CLEAR", -1), 1);
    EXPECT_EQ(record["STAR"][0], 2);
}

TEST_F(ResultServerTest, TheLastStagesCloseReportsTheWholeGameClearedAndLeadsToTheEpilogue) {
    WorldMapScene& last = returnFromStage({.stage = 99, .cleared = 99, .score = 90000});
    press(last, "button_Close");
    stepSeconds(0.4F);
    EXPECT_TRUE(last.endingRequested);
    ASSERT_TRUE(stepUntil([&] { return screenLayerOf<LoadingScene>(driver().scene()); }))
        << server.log();
    EXPECT_TRUE(account().value("IS_CLEARED", false));
}

}  // namespace
}  // namespace quibo::testing

#endif
