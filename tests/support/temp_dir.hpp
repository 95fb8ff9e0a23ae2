/*
 * Ties a folder made by mkdtemp to an object's lifetime and adds two binary-mode helpers, one
 * writing files below it and slurp() reading a file back whole.
 */
#pragma once
// A fresh folder per test, removed afterwards; tests run in parallel processes.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace quibo::test {

class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quibo-test-XXXXXX").string();
        // mkdtemp swaps the X characters in place, so path_ can be taken from pattern only after
        // the call.
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
        }
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes a file below the folder, making its folders.
    std::filesystem::path write(const std::filesystem::path& relative,
                                std::string_view contents) const {
        const std::filesystem::path full = path_ / relative;
        std::filesystem::create_directories(full.parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is returned.
        std::ofstream(full, std::ios::binary) << contents;
        return full;
    }

  private:
    std::filesystem::path path_;
};

inline std::string slurp(const std::filesystem::path& path) {
    // A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace quibo::test
