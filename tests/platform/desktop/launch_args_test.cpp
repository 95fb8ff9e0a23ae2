/*
 * Checks how the desktop command line becomes launch settings, in two steps. parseDesktopArgs
 * reads the words into a DesktopArgs, or returns nothing and gives a reason; resolveLaunchAccount
 * then settles the account inside that result and can refuse as well. Refusals are compared with
 * the full message, so rewording one in the parser means changing the tables here. The account
 * tests run both steps in order and control both password sources, a file and an environment
 * variable.
 */
#include "launch_args.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace quibo {
namespace {

// Puts a program name in front, as a real argv has, so the tests list the options alone. The words
// are taken by value, so the insertion does not touch the caller's table.
std::optional<DesktopArgs> parse(std::vector<const char*> words, std::string& error) {
    words.insert(words.begin(), "quibo");
    return parseDesktopArgs(static_cast<int>(words.size()), words.data(), error);
}

TEST(LaunchArgsTest, EveryOptionIsRead) {
    std::string error;
    const auto args = parse(
        {"--assets", "/tmp/res", "--language", "en", "--stage", "99", "--headless", "--frames",
         "30", "--screenshot", "out.png", "--seed", "4294967295", "--window", "720x1560"},
        error);
    ASSERT_TRUE(args) << error;
    EXPECT_EQ(args->assets, "/tmp/res");
    EXPECT_EQ(args->launch.language, "en");
    // The highest stage taken: 100 is refused further down.
    EXPECT_EQ(args->launch.stage, 99);
    EXPECT_TRUE(args->headless);
    EXPECT_EQ(args->frames, 30);
    EXPECT_EQ(args->screenshot, "out.png");
    // 4294967295 is 2^32 - 1, the largest 32-bit value; one more is refused in the table of bad
    // lines.
    EXPECT_EQ(args->seed, 4294967295U);
    EXPECT_EQ(args->windowWidth, 720);
    EXPECT_EQ(args->windowHeight, 1560);
}

TEST(LaunchArgsTest, NoOptionsMeanTheLanguageScreenInAWindow) {
    std::string error;
    const auto args = parse({}, error);
    ASSERT_TRUE(args);
    EXPECT_FALSE(args->launch.language);
    EXPECT_FALSE(args->launch.stage);
    EXPECT_FALSE(args->headless);
    // 0 stands for no limit given. It cannot be confused with a typed value, since "--frames 0" is
    // refused.
    EXPECT_EQ(args->frames, 0);
    EXPECT_TRUE(args->assets.empty());
}

// The values sit just outside what is accepted: stage 100 follows 99, and seed 4294967296 no
// longer fits 32 bits. "7x" shows that a number must use up the whole word, "720x" that a window
// needs both sizes, and a lone "--assets" that an option at the end of the line has no value to
// take.
TEST(LaunchArgsTest, BadLinesAreRefusedWithTheReason) {
    const struct {
        std::vector<const char*> words;
        const char* reason;
    } cases[] = {
        {{"--stage", "100"}, "bad value for --stage: 100"},
        {{"--stage", "-1"}, "bad value for --stage: -1"},
        {{"--stage", "7x"}, "bad value for --stage: 7x"},
        {{"--language", "fr"}, "bad value for --language: fr"},
        {{"--frames", "0"}, "bad value for --frames: 0"},
        {{"--window", "720"}, "bad value for --window: 720"},
        {{"--window", "720x"}, "bad value for --window: 720x"},
        {{"--seed", "4294967296"}, "bad value for --seed: 4294967296"},
        {{"--assets"}, "--assets needs a value"},
        {{"--fullscreen"}, "unknown option --fullscreen"},
    };
    for (const auto& c : cases) {
        // A new string for each case, so a message left by the previous one cannot satisfy the
        // comparison.
        std::string error;
        EXPECT_FALSE(parse(c.words, error)) << c.reason;
        EXPECT_EQ(error, c.reason);
    }
}

// These lines break rules between options, so mostly each word is fine alone. The account options
// need a screen that plays, --cleared and --minigame need the map, and --map excludes --stage.
// Progress 101 is one past the 100 that the next test accepts.
TEST(LaunchArgsTest, AccountOptionsGoWithAStageAndNeverTogetherWithOffline) {
    const struct {
        std::vector<const char*> words;
        const char* reason;
    } cases[] = {
        {{"--user", "mina"}, "--user, --password-file and --offline go with --stage or --map"},
        {{"--offline"}, "--user, --password-file and --offline go with --stage or --map"},
        {{"--cleared", "4"}, "--cleared goes with --map"},
        {{"--minigame", "pairing"}, "--minigame goes with --map"},
        {{"--map", "--minigame", "chess"}, "bad value for --minigame: chess"},
        {{"--map", "--stage", "3"}, "--map and --stage open different screens: give one"},
        {{"--map", "--cleared", "101"}, "bad value for --cleared: 101"},
        {{"--stage", "3", "--password-file", "pw"}, "--password-file needs --user"},
        {{"--stage", "3", "--user", "mina", "--offline"},
         "--offline plays with no account: leave out --user and --password-file"},
        {{"--stage", "3", "--user", ""}, "bad value for --user: "},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.words, error)) << c.reason;
        EXPECT_EQ(error, c.reason);
    }
}

TEST(LaunchArgsTest, TheMapOpensWithAGivenProgressAndTheSameLogIn) {
    std::string error;
    auto args = parse({"--map", "--cleared", "100", "--user", "mina"}, error);
    ASSERT_TRUE(args) << error;
    EXPECT_TRUE(args->launch.map);
    EXPECT_EQ(args->launch.mapCleared, 100);
    EXPECT_FALSE(args->launch.stage);
    EXPECT_EQ(args->user, "mina");
    EXPECT_FALSE(args->launch.minigame);
    auto jigsaw = parse({"--map", "--cleared", "9", "--minigame", "jigsaw"}, error);
    ASSERT_TRUE(jigsaw) << error;
    EXPECT_EQ(jigsaw->launch.minigame, "jigsaw");
    auto plain = parse({"--map"}, error);
    ASSERT_TRUE(plain) << error;
    // Progress that was not given stays unset instead of becoming 0, so the two can be told apart.
    EXPECT_FALSE(plain->launch.mapCleared);
    // Writes the account into the parsed arguments themselves, which is why they are not const
    // here.
    ASSERT_TRUE(resolveLaunchAccount(*plain, error)) << error;
    // A guest of the server, as for a stage.
    ASSERT_TRUE(plain->launch.account);
    EXPECT_TRUE(plain->launch.account->id.empty());
}

TEST(LaunchArgsTest, ACartoonPlaysInAGivenLanguageAndOpensNothingElse) {
    std::string error;
    auto args = parse({"--language", "kr", "--cartoon", "epilogue"}, error);
    ASSERT_TRUE(args) << error;
    EXPECT_EQ(args->launch.cartoon, "epilogue");
    // The first line has a valid combination and fails on the cartoon's name. The second lacks
    // --language, the third adds a screen; both break the same rule and get the same message.
    const struct {
        std::vector<const char*> words;
        std::string reason;
    } refused[] = {
        {{"--language", "en", "--cartoon", "intro"}, "bad value for --cartoon: intro"},
        {{"--cartoon", "prologue"},
         "--cartoon goes with --language alone, not with --map or --stage"},
        {{"--language", "en", "--cartoon", "prologue", "--map"},
         "--cartoon goes with --language alone, not with --map or --stage"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(parse(c.words, error)) << c.reason;
        EXPECT_EQ(error, c.reason);
    }
}

// The password reaches the game only from a file or the environment, and no error shows it.
class LaunchAccountTest : public ::testing::Test {
  protected:
    // A password variable set in the shell that runs the tests would otherwise let a missing
    // password go unnoticed.
    void SetUp() override { unsetenv(kPasswordVariable); }
    void TearDown() override {
        unsetenv(kPasswordVariable);
        // With an error code, remove reports a failure there instead of throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove(file_, ignored);
    }

    // Binary mode keeps line ends such as \r\n exactly as given. The temporary stream closes at
    // the end of its statement, so the bytes are written before the path is returned. A second
    // call in the same test overwrites the first file.
    std::string passwordFile(const std::string& bytes) {
        std::ofstream(file_, std::ios::binary) << bytes;
        return file_.string();
    }
    // Stops at the first step that refuses, so error holds the reason from whichever step it was,
    // and the account is looked up only for a line that parsed.
    static std::optional<DesktopArgs> resolved(std::vector<const char*> words, std::string& error) {
        auto args = parse(std::move(words), error);
        if (!args || !resolveLaunchAccount(*args, error)) {
            return std::nullopt;
        }
        return args;
    }

  private:
    std::filesystem::path file_ =
        std::filesystem::temp_directory_path() / ("quibo_password_" + std::to_string(::getpid()));
};

// Three outcomes are told apart: a guest is an account with an empty id, offline play has no
// account at all, and a launch without a stage or map also leaves it unset.
TEST_F(LaunchAccountTest, AStagePlaysAsAGuestUnlessAnAccountOrOfflineIsGiven) {
    std::string error;
    const auto guest = resolved({"--stage", "12"}, error);
    ASSERT_TRUE(guest) << error;
    ASSERT_TRUE(guest->launch.account);
    EXPECT_TRUE(guest->launch.account->id.empty());

    const auto offline = resolved({"--stage", "12", "--offline"}, error);
    ASSERT_TRUE(offline) << error;
    EXPECT_FALSE(offline->launch.account);

    const auto title = resolved({"--language", "en"}, error);
    ASSERT_TRUE(title) << error;
    EXPECT_FALSE(title->launch.account) << "the title logs in by itself";
}

TEST_F(LaunchAccountTest, TheMembersPasswordComesFromTheFileOrElseTheEnvironment) {
    std::string error;
    // Only the first line counts, without its \r\n; the space inside the password is kept.
    const std::string file = passwordFile("s3cret pass\r\nsecond line\n");
    // Set together with the file, so the first check shows the file winning and the second, with
    // no file named, falls back to this value.
    setenv(kPasswordVariable, "from-env", 1);
    const auto fromFile =
        resolved({"--stage", "1", "--user", "mina", "--password-file", file.c_str()}, error);
    ASSERT_TRUE(fromFile) << error;
    ASSERT_TRUE(fromFile->launch.account);
    EXPECT_EQ(fromFile->launch.account->id, "mina");
    EXPECT_EQ(fromFile->launch.account->password, "s3cret pass");

    const auto fromEnvironment = resolved({"--stage", "1", "--user", "mina"}, error);
    ASSERT_TRUE(fromEnvironment) << error;
    EXPECT_EQ(fromEnvironment->launch.account->password, "from-env");
}

TEST_F(LaunchAccountTest, AMissingPasswordIsRefusedWithTheReasonAndWithoutThePassword) {
    std::string error;
    EXPECT_FALSE(resolved({"--stage", "1", "--user", "mina"}, error));
    EXPECT_EQ(error,
              "--user needs a password: --password-file FILE or the variable QUIBO_PASSWORD");

    // An empty first line is an error of its own: reading does not go on to the second line, and
    // the message names the file without quoting its content.
    const std::string empty = passwordFile("\nhidden-second-line\n");
    EXPECT_FALSE(
        resolved({"--stage", "1", "--user", "mina", "--password-file", empty.c_str()}, error));
    EXPECT_EQ(error, "the first line of " + empty + " is empty");
    EXPECT_EQ(error.find("hidden"), std::string::npos);

    EXPECT_FALSE(resolved(
        {"--stage", "1", "--user", "mina", "--password-file", "/nonexistent/quibo/pw"}, error));
    EXPECT_EQ(error, "cannot read a password from /nonexistent/quibo/pw");
}

}  // namespace
}  // namespace quibo
