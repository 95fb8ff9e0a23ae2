// A second bake of unchanged sources rewrites nothing; a changed source rewrites only what it
// makes; an output whose source is gone is removed; the manifest lists every baked file.

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "bake_fixture.hpp"
#include "output_tree.hpp"

namespace quibo::baker::testing {
namespace {

using Clock = fs::file_time_type;

// Runs the real bake twice over a private copy of the content and tells from file times what the
// second run wrote. SetUp does the first bake and gives its outputs a time one day old; a test
// then edits or removes a source, bakes again with the same settings and looks for files that no
// longer carry that time. The last test bakes only once and checks the manifest against the files
// on disk.
class IncrementalBake : public BakeFixture {
  protected:
    void SetUp() override {
        const BakeResult first = bakeNow();
        ASSERT_TRUE(first.ok()) << first.errors.front().text();
        ASSERT_GT(first.written, 0);
        // Back-date every output, so a rewrite shows however coarse the file clock is.
        for (const auto& entry : fs::recursive_directory_iterator(settings_.outputDir)) {
            if (entry.is_regular_file()) {
                fs::last_write_time(entry.path(), old_);
            }
        }
    }

    // Any time other than old_ counts as a rewrite. A missing output makes last_write_time throw,
    // so the test fails instead of taking the file for an untouched one.
    bool rewritten(const std::string& name) const {
        return fs::last_write_time(output(name)) != old_;
    }

    const Clock old_ = Clock::clock::now() - std::chrono::hours(24);
};

TEST_F(IncrementalBake, UnchangedSourcesRewriteNothing) {
    const BakeResult again = bakeNow();
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.written, 0);
    for (const auto& entry : fs::recursive_directory_iterator(settings_.outputDir)) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(fs::last_write_time(entry.path()), old_) << entry.path();
        }
    }
}

TEST_F(IncrementalBake, AChangedSourceRewritesOnlyItsOutputs) {
    const fs::path tips = content() / "data/loading_tips.tsv";
    std::string text = readText(tips);
    // The 9 is the length of "tip_3.png". If the table no longer holds that name, find gives npos
    // and replace throws, so the test cannot pass on an unedited source.
    text.replace(text.find("tip_3.png"), 9, "tip_2.png");
    writeText(tips, text);
    const BakeResult again = bakeNow();
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.written, 2) << "its output and the shipped asset manifest listing it";
    EXPECT_TRUE(rewritten("data/loading/loading.data"));
    EXPECT_TRUE(rewritten("manifest/project.manifest"));
    EXPECT_FALSE(rewritten("data/stage_data.data"));
    EXPECT_FALSE(rewritten("images/loading/tip_3.png"));
    EXPECT_FALSE(rewritten("sound/fx_select.mp3"));
}

TEST_F(IncrementalBake, AChangedSoundRecipeEncodesAgain) {
    const fs::path recipe = content() / "sound/first_screens.json";
    std::string text = readText(recipe);
    text.replace(text.find("\"B6\""), 4, "\"A6\"");
    writeText(recipe, text);
    ASSERT_TRUE(bakeNow().ok());
    EXPECT_TRUE(rewritten("sound/fx_select.mp3"));
    EXPECT_FALSE(rewritten("sound/bgm_title.mp3"));
}

TEST_F(IncrementalBake, OutputsWhoseSourceIsGoneAreRemoved) {
    fs::remove(content() / "data/dialog/stage_10_intro.tsv");
    std::string stages = readText(content() / "data/stage_data.tsv");
    // Blanks the 14 characters of the name, so the stage table no longer refers to the dialog file
    // removed above.
    stages.replace(stages.find("stage_10_intro"), 14, "");
    writeText(content() / "data/stage_data.tsv", stages);
    ASSERT_TRUE(bakeNow().ok());
    EXPECT_FALSE(fs::exists(output("data/dialog/stage_10_intro.data")));
    EXPECT_TRUE(fs::exists(output("data/dialog/stage_0_intro.data")));
}

TEST_F(IncrementalBake, TheManifestListsEveryBakedFileWithItsDigest) {
    const auto manifest = nlohmann::json::parse(readText(output(std::string(kManifestName))));
    const auto& assets = manifest.at("assets");
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(settings_.outputDir)) {
        const std::string name =
            entry.path().lexically_relative(settings_.outputDir).generic_string();
        // The manifest has no entry for itself, so it is left out of the count too.
        if (!entry.is_regular_file() || name == kManifestName) {
            continue;
        }
        ++files;
        ASSERT_TRUE(assets.contains(name)) << name;
        const auto bytes = readFileBytes(entry.path());
        ASSERT_TRUE(bytes);
        EXPECT_EQ(assets[name].at("size").get<std::size_t>(), bytes->size()) << name;
        EXPECT_EQ(assets[name].at("sha256").get<std::string>(), sha256Hex(*bytes)) << name;
        // Searching back from position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(assets[name].at("source").get<std::string>().rfind("content/", 0), 0U) << name;
    }
    // Every file was found above, so equal counts mean no entry is left over for a file that does
    // not exist.
    EXPECT_EQ(assets.size(), files);
}

}  // namespace
}  // namespace quibo::baker::testing
