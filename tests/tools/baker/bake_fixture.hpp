#pragma once
// A private copy of the content folder and an output folder for one test, so a test can
// break a source and bake without touching the build's tree.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bake.hpp"
#include "temp_dir.hpp"

namespace quibo::baker::testing {

namespace fs = std::filesystem;

using quibo::test::TempDir;

inline std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class BakeFixture : public ::testing::Test {
  protected:
    BakeFixture() {
        fs::copy(QUIBO_CONTENT_DIR, content(), fs::copy_options::recursive);
        settings_.contentDir = content();
        settings_.outputDir = temp_.path() / "Resources";
        settings_.cacheDir = temp_.path() / "cache";
        settings_.fontDir = QUIBO_FONT_DIR;
        settings_.lame = QUIBO_LAME;
        settings_.jobs = 2;
        // These bakes check the sources, they are not shipped: compressing the pictures as
        // much as the shipped tree does would take most of each test's time.
        settings_.fastPng = true;
    }

    fs::path content() const { return temp_.path() / "content"; }
    fs::path output(const std::string& name) const { return settings_.outputDir / name; }
    BakeResult bakeNow() const { return bake(settings_); }

    // The one fault of a bake, as "file:line: message"; empty when there is not exactly one.
    static std::string onlyError(const BakeResult& result) {
        return result.errors.size() == 1 ? result.errors.front().text() : std::string();
    }

    TempDir temp_;
    BakeSettings settings_;
};

}  // namespace quibo::baker::testing
