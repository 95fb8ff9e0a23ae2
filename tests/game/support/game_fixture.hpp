#pragma once
// A fresh run of the game for each test: its own writable folder and asset root, and no
// settings or game data left from another test.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/globals.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/files/files.hpp"

namespace quibo::testing {

class FreshGame : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quibo_test_XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        std::filesystem::create_directories(assets());
        kite::Files::instance().setAssetRoot(assets());
        kite::Files::instance().setSearchPaths({});
        kite::Files::instance().setWritablePath(root_ / "user");
        kite::setLogSink([this](std::string_view line) { log.emplace_back(line); });
    }
    void TearDown() override {
        GameData::destroyInstance();
        Globals::destroyInstance();
        kite::setLogSink(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // Starts the program again: the stored settings stay, everything in memory goes.
    void restart() {
        GameData::destroyInstance();
        Globals::destroyInstance();
    }

    std::filesystem::path assets() const { return root_ / "assets"; }
    std::filesystem::path userFolder() const { return root_ / "user"; }
    bool logged(std::string_view line) const {
        for (const auto& l : log) {
            if (l == line) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> log;

  private:
    std::filesystem::path root_;
};

}  // namespace quibo::testing
