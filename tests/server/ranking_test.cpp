// Rankings: standard competition places, ties by who reached the score first, the top three
// and a player's neighbourhood.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "ranking_index.hpp"
#include "server_fixture.hpp"

namespace quibo::server::testing {
namespace {

using nlohmann::json;

// Builds small leaderboards through the server's own requests and compares the returned rows
// whole, so place, score, avatar and order are checked together. The helper player makes a guest
// with a score, ranking fetches a stage's board, and row builds the expected JSON. Guests are made
// one after another, so the order of the calls decides who wins a tie. The last test leaves the
// server out and checks RankingIndex directly against a sorted vector.
class RankingTest : public ServerTest {
  protected:
    std::string player(long long score, int stage = 1) {
        const std::string nick = guest()["NICKNAME"];
        // A stage can be cleared only once the one before it is, so the earlier stages are cleared
        // with score 1 on the way. player(80, 2) therefore leaves 1 on stage 1 and 80 on stage 2.
        for (int s = 1; s <= stage; ++s) {
            EXPECT_TRUE(succeeded(stageClear(nick, s, s == stage ? score : 1)));
        }
        return nick;
    }
    json ranking(const std::string& nick, int stage = 1) {
        return ok("/ranking/?nickname=" + encode(nick) + "&stage=" + std::to_string(stage),
                  "RANKING");
    }
    static json row(const std::string& nick, int place, long long score, int avatar = 0) {
        return json::array({nick, place, score, avatar});
    }
};

TEST_F(RankingTest, TiesShareAPlaceAndTheEarlierScoreComesFirst) {
    const std::string a = player(500);
    const std::string b = player(900);
    const std::string c = player(700);
    const std::string d = player(700);
    const std::string e = player(300);
    const std::string f = player(100);

    const json top = ranking(a);
    ASSERT_TRUE(succeeded(top));
    // Two players share place 2, so the next one, with 500, gets place 4 and not 3. c is listed
    // before d because it reached 700 first.
    EXPECT_EQ(top["TOP_3"], json::array({row(b, 1, 900), row(c, 2, 700), row(d, 2, 700)}));
    // Outside the top three: two above and two below.
    EXPECT_EQ(ranking(e)["NEAR"],
              json::array({row(d, 2, 700), row(a, 4, 500), row(e, 5, 300), row(f, 6, 100)}));
    EXPECT_EQ(ranking(b)["NEAR"], json::array({row(b, 1, 900), row(c, 2, 700), row(d, 2, 700)}));
    EXPECT_EQ(ranking(f)["NEAR"], json::array({row(a, 4, 500), row(e, 5, 300), row(f, 6, 100)}));
}

TEST_F(RankingTest, OnlyABetterScoreMovesAPlayer) {
    const std::string c = player(700);
    const std::string d = player(700);
    // Repeating or lowering the score keeps c's earlier claim on 700.
    stageClear(c, 1, 700);
    stageClear(c, 1, 100);
    EXPECT_EQ(ranking(c)["TOP_3"], json::array({row(c, 1, 700), row(d, 1, 700)}));
    stageClear(d, 1, 701);
    // With 701, d is alone at the top, and c drops from a shared first place to 2.
    EXPECT_EQ(ranking(c)["TOP_3"], json::array({row(d, 1, 701), row(c, 2, 700)}));
}

TEST_F(RankingTest, RowsCarryTheAvatarAndStagesAreSeparate) {
    ASSERT_TRUE(succeeded(signUp("mina", "pass1", "mina", 7)));
    stageClear("mina", 1, 50);
    stageClear("mina", 2, 60);
    const std::string other = player(80, 2);
    // The other player's 1 here is the score the helper left while opening stage 2.
    EXPECT_EQ(ranking("mina", 1)["TOP_3"], json::array({row("mina", 1, 50, 7), row(other, 2, 1)}));
    EXPECT_EQ(ranking("mina", 2)["TOP_3"], json::array({row(other, 1, 80), row("mina", 2, 60, 7)}));
    EXPECT_TRUE(ranking("mina", 3)["TOP_3"].empty());
    EXPECT_TRUE(ranking("nobody", 2)["NEAR"].empty()) << "an unknown player has no neighbourhood";
}

TEST_F(RankingTest, RankingsSurviveARestart) {
    const std::string a = player(500);
    const std::string b = player(500);
    ASSERT_EQ(server.terminate(), 0);
    ASSERT_TRUE(server.start()) << server.log();
    // Both have 500, so a before b shows that the order in which scores were reached is kept
    // across the restart, not just the scores.
    EXPECT_EQ(ranking(a)["TOP_3"], json::array({row(a, 1, 500), row(b, 1, 500)}));
    const std::string c = player(600);
    EXPECT_EQ(ranking(a)["TOP_3"][0], row(c, 1, 600));
}

TEST_F(RankingTest, StageMustBeOpenToBeCleared) {
    const std::string nick = guest()["NICKNAME"];
    EXPECT_FALSE(succeeded(stageClear(nick, 2, 100))) << "stage 1 was never cleared";
    // The refused clear must not leave a row in the ranking either.
    EXPECT_TRUE(ranking(nick, 2)["TOP_3"].empty());
    EXPECT_TRUE(succeeded(stageClear(nick, 1, 100)));
    EXPECT_TRUE(succeeded(stageClear(nick, 2, 100)));
}

// The index alone against a plain sort, on many players with many equal scores.
TEST(RankingIndexTest, AgreesWithASortedListUnderUpdates) {
    RankingIndex index;
    // The fixed seed makes each run draw the same numbers, so a failure can be repeated.
    std::mt19937 random(7);
    struct Entry {
        std::int64_t id, score, seq;
    };
    std::vector<Entry> entries;
    std::int64_t seq = 0;
    for (std::int64_t id = 1; id <= 2000; ++id) {
        // With 2000 players on only 50 possible scores, ties are certain. Each put gets a new,
        // higher seq, so no two entries compare as equal.
        entries.push_back({id, static_cast<std::int64_t>(random() % 50), ++seq});
        index.put(5, id, entries.back().score, entries.back().seq);
    }
    for (int i = 0; i < 500; ++i) {  // some players improve later
        Entry& e = entries[random() % entries.size()];
        e.score += 1 + static_cast<std::int64_t>(random() % 5);
        // An improved score also takes a new seq, which puts the player behind those who already
        // held that score.
        e.seq = ++seq;
        index.put(5, e.id, e.score, e.seq);
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
        return x.score != y.score ? x.score > y.score : x.seq < y.seq;
    });
    ASSERT_EQ(index.size(5), entries.size());
    for (std::size_t i = 0; i < entries.size(); i += 37) {
        // A place is one more than the number of strictly higher scores, so players with equal
        // scores share it.
        const auto place = 1 + std::count_if(entries.begin(), entries.end(), [&](const Entry& e) {
                               return e.score > entries[i].score;
                           });
        EXPECT_EQ(index.place(5, entries[i].id), place);
        const auto near = index.near(5, entries[i].id, 2);
        // The window is cut at both ends of the list. For i = 0 it covers indexes 0 to 2, three
        // rows; for i = 37 it covers 35 to 39, five rows; for i = 1998 it covers 1996 to 1999,
        // four rows.
        const std::size_t first = i >= 2 ? i - 2 : 0;
        ASSERT_EQ(near.size(), std::min(entries.size() - 1, i + 2) - first + 1);
        for (std::size_t k = 0; k < near.size(); ++k) {
            EXPECT_EQ(near[k].accountId, entries[first + k].id);
        }
    }
    const auto top = index.top(5, 3);
    ASSERT_EQ(top.size(), 3U);
    EXPECT_EQ(top[0].accountId, entries[0].id);
    EXPECT_EQ(top[0].place, 1);
    // The vector is left as it was, so the former second entry is now expected to lead the index.
    index.removeAccount(entries[0].id);
    EXPECT_EQ(index.top(5, 1)[0].accountId, entries[1].id);
    EXPECT_FALSE(index.place(5, entries[0].id).has_value());
    EXPECT_TRUE(index.top(6, 3).empty());
}

}  // namespace
}  // namespace quibo::server::testing
