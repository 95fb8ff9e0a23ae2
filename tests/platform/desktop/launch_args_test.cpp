#include "launch_args.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quibo {
namespace {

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
    EXPECT_EQ(args->launch.stage, 99);
    EXPECT_TRUE(args->headless);
    EXPECT_EQ(args->frames, 30);
    EXPECT_EQ(args->screenshot, "out.png");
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
    EXPECT_EQ(args->frames, 0);
    EXPECT_TRUE(args->assets.empty());
}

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
        std::string error;
        EXPECT_FALSE(parse(c.words, error)) << c.reason;
        EXPECT_EQ(error, c.reason);
    }
}

}  // namespace
}  // namespace quibo
