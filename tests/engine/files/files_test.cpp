/*
 * Exercises asset lookup, whole-file reads, the record of missing assets and the choice of
 * writable folder, all against real files in a temporary folder. The fixture lays out an asset
 * root, an "hd" folder inside it and an "update" folder beside it, with shared.txt in all three,
 * so the text that comes back tells which folder answered. Tests on the fixture start from the
 * search order update, hd, root and may replace it. The writable-folder tests build their own
 * Files, since they depend on what was set before the first call to writablePath(). The last test
 * runs lookups on four threads while the main thread changes the settings.
 */
#include "kite/files/files.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <thread>

#include "kite/files/missing_assets.hpp"
#include "temp_dir.hpp"

namespace kite {
namespace {

using quibo::test::TempDir;

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tmp.write("root/only_root.txt", "root");
        tmp.write("root/shared.txt", "root");
        tmp.write("root/sub/deep.txt", "deep");
        tmp.write("root/hd/shared.txt", "hd");
        tmp.write("update/shared.txt", "update");
        tmp.write("update/only_update.txt", "update");
        files.setAssetRoot(tmp.path() / "root");
        // The list is set before the update folder is put in front, because setSearchPaths()
        // replaces what was there. In the other order the update folder would be lost.
        files.setSearchPaths({"hd"});
        files.addSearchPathFront(tmp.path() / "update");
    }
    TempDir tmp;
    Files files;
};

TEST_F(FilesTest, LooksUpSearchPathsInOrderThenTheRoot) {
    struct Case {
        const char* name;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"shared.txt", "update"},  // the update folder wins over everything
        {"only_update.txt", "update"},
        {"only_root.txt", "root"},
        {"sub/deep.txt", "deep"},
        {"missing.txt", std::nullopt},
        {"sub", std::nullopt},  // a folder is not a file
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files.readText(c.name), c.expected);
        EXPECT_EQ(files.exists(c.name), c.expected.has_value());
    }
    // The two entries are update and hd. The asset root is searched last but is not part of the
    // list.
    ASSERT_EQ(files.searchPaths().size(), 2U);
    EXPECT_EQ(files.searchPaths()[0], tmp.path() / "update");
}

TEST_F(FilesTest, RelativeSearchPathLiesUnderTheRoot) {
    // Drops the update folder added in SetUp(), which would otherwise answer first with "update".
    files.setSearchPaths({"hd"});
    EXPECT_EQ(files.readText("shared.txt"), "hd");
    EXPECT_EQ(files.fullPathFor("shared.txt"), tmp.path() / "root" / "hd" / "shared.txt");
}

TEST_F(FilesTest, NamesAreTidiedBeforeLookup) {
    // "sub/.." cancels out, which leaves only_root.txt directly under the root.
    EXPECT_EQ(files.readText("./sub/../only_root.txt"), "root");
    EXPECT_EQ(files.readText("sub//./deep.txt"), "deep");
    EXPECT_EQ(files.fullPathFor("sub/./deep.txt"), tmp.path() / "root" / "sub" / "deep.txt");
}

TEST_F(FilesTest, AbsoluteNamesAreTakenAsTheyAre) {
    const auto outside = tmp.write("elsewhere/x.bin", "x");
    EXPECT_EQ(files.fullPathFor(outside.string()), outside);
    EXPECT_EQ(files.readText((tmp.path() / "elsewhere/missing").string()), std::nullopt);
}

TEST_F(FilesTest, ReadsBinaryAndEmptyFilesWhole) {
    // The length is given because the second byte is zero, and a plain C string would end there
    // after one character.
    const std::string binary("a\0b\r\n\xff", 6);
    tmp.write("root/blob.bin", binary);
    tmp.write("root/empty.txt", "");
    const auto bytes = files.readBytes("blob.bin");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), binary);
    EXPECT_EQ(files.readText("blob.bin"), binary);
    // An empty file gives a value holding no bytes, which callers can tell apart from the nullopt
    // of a missing file.
    const auto empty = files.readBytes("empty.txt");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

TEST_F(FilesTest, MissingAssetsAreCountedOnceEachButOwnFilesAreNot) {
    // The record lives outside the Files object, so names left by earlier lookups have to go
    // first.
    missing_assets::clear();
    EXPECT_FALSE(files.readBytes("pics/missing.png"));
    // A second miss of the same name adds no entry, and names() keeps the order of the first
    // misses.
    EXPECT_FALSE(files.readText("pics/missing.png"));
    EXPECT_FALSE(files.readText("data/missing.data"));
    EXPECT_FALSE(files.readBytes((tmp.path() / "not-there.json").string()));
    EXPECT_FALSE(files.exists("pics/probed.png"));  // asking whether is not asking for
    EXPECT_EQ(missing_assets::names(),
              (std::vector<std::string>{"pics/missing.png", "data/missing.data"}));
    missing_assets::clear();
    EXPECT_EQ(missing_assets::count(), 0U);
}

TEST(FilesWritable, ExplicitFolderIsCreatedOnFirstUse) {
    TempDir tmp;
    Files files;
    const auto folder = tmp.path() / "a" / "b";
    files.setWritablePath(folder);
    files.setAppName("ignored");  // an explicit folder stays
    // Setting the path touches nothing on disk; the call to writablePath() below creates both
    // levels, a and b.
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(files.writablePath(), folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST(FilesWritable, DefaultFolderFollowsXdgThenHome) {
    TempDir tmp;
    {
        ::setenv("XDG_DATA_HOME", (tmp.path() / "xdg").c_str(), 1);
        Files files;
        files.setAppName("quibo-test");
        EXPECT_EQ(files.writablePath(), tmp.path() / "xdg" / "quibo-test");
        EXPECT_TRUE(std::filesystem::is_directory(tmp.path() / "xdg" / "quibo-test"));
    }
    {
        ::unsetenv("XDG_DATA_HOME");
        ::setenv("HOME", tmp.path().c_str(), 1);
        Files files;
        files.setAppName("quibo-test");
        EXPECT_EQ(files.writablePath(), tmp.path() / ".local" / "share" / "quibo-test");
        EXPECT_TRUE(std::filesystem::is_directory(files.writablePath()));
    }
}

// Workers read while the main thread swaps search paths: every read sees one whole setting.
TEST_F(FilesTest, ReadsWhileSearchPathsChange) {
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const auto text = files.readText("shared.txt");
                // All three texts are valid: between setSearchPaths() and addSearchPathFront() the
                // update folder is absent, so even rounds can give "hd" and odd ones "root". No
                // text at all would be wrong, as the root holds the file too.
                if (!text || (*text != "update" && *text != "hd" && *text != "root")) {
                    ++bad;
                }
                (void)files.writablePath();
            }
        });
    }
    files.setWritablePath(tmp.path() / "w");
    for (int i = 0; i < 300; ++i) {
        files.setSearchPaths(i % 2 == 0 ? std::vector<std::filesystem::path>{"hd"}
                                        : std::vector<std::filesystem::path>{});
        files.addSearchPathFront(tmp.path() / "update");
        files.setAssetRoot(tmp.path() / "root");
    }
    // The readers hold references to locals of this test, so they must be stopped and joined
    // before it returns. After the joins the count can no longer change.
    stop = true;
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(bad.load(), 0);
}

}  // namespace
}  // namespace kite
