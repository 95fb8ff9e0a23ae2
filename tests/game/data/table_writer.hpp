/*
 * Collects the bytes of a table in memory: a header with the column and row counts and the names,
 * then whatever values the caller appends. Numbers go in with the high byte first and nothing
 * marks where a row or column ends, so the order of the calls alone defines the layout. The result
 * is taken with bytes() or written to disk with save().
 */
#pragma once
// Writes data table files in the game's container format, for fixtures.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace quibo::testing {

class TableWriter {
  public:
    // `columns` header names (the header block holds them twice).
    TableWriter(std::vector<std::string> columns, int rows) {
        u16(static_cast<std::uint32_t>(columns.size()));
        // The count is just announced; the caller must append that many rows itself.
        u16(static_cast<std::uint32_t>(rows));
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& name : columns) {
                string2(name);
            }
        }
    }

    // Four bytes, highest first: 25 becomes 00 00 00 19 and -1 becomes FF FF FF FF.
    TableWriter& i32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes_.push_back(static_cast<std::uint8_t>(u >> shift));
        }
        return *this;
    }
    // The divisor comes first, both as parameter and in the bytes.
    TableWriter& f(std::int32_t divisor, std::int32_t dividend) {
        return i32(divisor).i32(dividend);
    }
    // The length counts bytes, not characters, and must fit in 16 bits. An empty string is two
    // zero bytes.
    TableWriter& string2(std::string_view s) {
        u16(static_cast<std::uint32_t>(s.size()));
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        return *this;
    }
    TableWriter& raw(std::vector<std::uint8_t> b) {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    // Drops the last n bytes, as a file cut short would.
    void truncate(std::size_t n) { bytes_.resize(bytes_.size() - n); }

    void save(const std::filesystem::path& path) const {
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps a byte 0A from being expanded to a line ending on Windows.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes_.data()),
                  static_cast<std::streamsize>(bytes_.size()));
    }

  private:
    void u16(std::uint32_t v) {
        bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
        bytes_.push_back(static_cast<std::uint8_t>(v));
    }
    std::vector<std::uint8_t> bytes_;
};

}  // namespace quibo::testing
