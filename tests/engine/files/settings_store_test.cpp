/*
 * Checks that settings stay in memory until flush(), that they come back when the file is opened
 * again, and that damaged or unwritable files lose as little as possible. Most tests change a
 * SettingsStore, flush it and then build a second one on the same path, because only a fresh store
 * proves what is on disk. The fixture gives each test its own folder and collects log lines, so
 * tests can also check when the store has to speak up and when it must stay silent.
 */
#include "kite/files/settings_store.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "kite/base/log.hpp"
#include "kite/files/files.hpp"
#include "temp_dir.hpp"

namespace kite {
namespace {

namespace fs = std::filesystem;

class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The sink captures this, so TearDown() has to put the former one back before the fixture
        // and its list are destroyed.
        previous_ = setLogSink([this](std::string_view line) { logged.emplace_back(line); });
    }
    void TearDown() override { setLogSink(std::move(previous_)); }

    // The prefs folder does not exist at first; flush() has to create it along with the file.
    fs::path file() const { return tmp.path() / "prefs" / "settings.json"; }

    quibo::test::TempDir tmp;
    std::vector<std::string> logged;

  private:
    LogSink previous_;
};

TEST_F(SettingsStoreTest, ValuesSurviveFlushAndReopen) {
    {
        SettingsStore store(file());
        EXPECT_FALSE(store.contains("sound"));
        store.setBool("sound", false);
        // Too large for 32 bits, so a narrower type anywhere on the way to disk and back would
        // change it.
        store.setInt("stage", 1234567890123);
        store.setDouble("volume", 0.25);
        store.setString("language", "ko");
        store.setString("gone", "x");
        store.remove("gone");
        EXPECT_TRUE(store.hasUnsavedChanges());
        ASSERT_TRUE(store.flush());
        EXPECT_FALSE(store.hasUnsavedChanges());
    }
    const SettingsStore store(file());
    EXPECT_FALSE(store.getBool("sound", true));
    EXPECT_EQ(store.getInt("stage"), 1234567890123);
    EXPECT_DOUBLE_EQ(store.getDouble("volume"), 0.25);
    EXPECT_EQ(store.getString("language"), "ko");
    EXPECT_FALSE(store.contains("gone"));
    // A file that does not exist yet is the normal first start and is not logged.
    EXPECT_TRUE(logged.empty());
}

TEST_F(SettingsStoreTest, MissingOrOtherKindGivesTheFallback) {
    SettingsStore store(file());
    store.setString("text", "12");
    store.setInt("number", 3);
    // Text is not parsed as a number, even when it looks like "12". The one conversion shown here
    // is reading an integer as a double.
    EXPECT_EQ(store.getInt("text", -1), -1);
    EXPECT_TRUE(store.getBool("number", true));
    EXPECT_EQ(store.getString("number", "fb"), "fb");
    EXPECT_DOUBLE_EQ(store.getDouble("number"), 3.0);
    EXPECT_EQ(store.getString("absent", "fb"), "fb");
    EXPECT_EQ(store.getInt("absent", 8), 8);
}

TEST_F(SettingsStoreTest, UnflushedChangesAreNotOnDisk) {
    {
        SettingsStore store(file());
        store.setInt("a", 1);
        ASSERT_TRUE(store.flush());
        // Never flushed, and the destructor does not save either, so the 2 is gone when the block
        // ends.
        store.setInt("a", 2);
    }
    EXPECT_EQ(SettingsStore(file()).getInt("a"), 1);
}

TEST_F(SettingsStoreTest, FileIsPrivateAndNoTempIsLeft) {
    SettingsStore store(file());
    store.setString("token-free", "value");
    ASSERT_TRUE(store.flush());
    struct stat info {};
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    // The mask drops the file type bits. What remains must be read and write for the owner and
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(file().parent_path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"settings.json"});
}

TEST_F(SettingsStoreTest, CorruptFileIsKeptAsideAndDefaultsStart) {
    struct Case {
        const char* what;
        std::string contents;
    };
    // The binary case passes its length because it begins with a zero byte and would otherwise be
    // empty.
    const Case cases[] = {
        {"torn", R"({"sound": tr)"},
        {"not an object", "[1, 2, 3]"},
        {"empty", ""},
        {"binary", std::string("\x00\xff\x10", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one folder and one log. Each expects exactly one new line, and from the
        // second case on an older .corrupt file is already there and must be replaced.
        logged.clear();
        fs::create_directories(file().parent_path());
        tmp.write(file().lexically_relative(tmp.path()), c.contents);
        {
            SettingsStore store(file());
            EXPECT_FALSE(store.contains("sound"));
            EXPECT_TRUE(store.getBool("sound", true));
            ASSERT_EQ(logged.size(), 1U);
            EXPECT_NE(logged[0].find("settings.json.corrupt"), std::string::npos) << logged[0];
            // += appends to the file name itself and gives settings.json.corrupt, where /= would
            // add a path level.
            EXPECT_EQ(quibo::test::slurp(fs::path(file()) += ".corrupt"), c.contents);
            EXPECT_FALSE(fs::exists(file()));
            store.setBool("sound", false);
            ASSERT_TRUE(store.flush());
        }
        // The new file must be readable: false wins over the fallback true, and no second line is
        // logged.
        EXPECT_FALSE(SettingsStore(file()).getBool("sound", true));
        EXPECT_EQ(logged.size(), 1U);
    }
}

TEST_F(SettingsStoreTest, FailedFlushLogsAndKeepsTheChanges) {
    // A plain file takes the place of the parent folder, so the folder cannot be created and the
    // flush must fail.
    tmp.write("blocker", "a file where the folder should be");
    SettingsStore store(tmp.path() / "blocker" / "settings.json");
    store.setInt("a", 1);
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.hasUnsavedChanges());
    EXPECT_EQ(store.getInt("a"), 1);
    ASSERT_EQ(logged.size(), 1U);
    EXPECT_NE(logged[0].find("cannot save"), std::string::npos);
}

TEST_F(SettingsStoreTest, OpensInTheWritableFolder) {
    Files files;
    files.setWritablePath(tmp.path() / "w");
    SettingsStore store = SettingsStore::open(files, "user.json");
    EXPECT_EQ(store.path(), tmp.path() / "w" / "user.json");
    store.setBool("seen", true);
    ASSERT_TRUE(store.flush());
    EXPECT_TRUE(SettingsStore::open(files, "user.json").getBool("seen"));
    // Only the plain name counts: nothing is written outside the writable folder.
    EXPECT_EQ(SettingsStore::open(files, "../x/user.json").path(), store.path());
    // ".." leaves no usable file name, so the default name settings.json is taken.
    EXPECT_EQ(SettingsStore::open(files, "..").path(), tmp.path() / "w" / "settings.json");
}

TEST_F(SettingsStoreTest, FlushWithoutChangesWritesNothing) {
    SettingsStore store(file());
    // Having nothing to save counts as success, and no empty file is created.
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(fs::exists(file()));
    store.setInt("a", 1);
    ASSERT_TRUE(store.flush());
    store.setInt("a", 1);  // the same value changes nothing
    EXPECT_FALSE(store.hasUnsavedChanges());
}

}  // namespace
}  // namespace kite
