#pragma once
// A baked board shape ("data/array_data_<n>.data") as the stage reads it: which of the 8 x 9
// cells are playable, row 0 at the bottom.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quibo::viewer {

inline constexpr int kBoardColumns = 8;
inline constexpr int kBoardRows = 9;  // the top row is the hidden spawn row

struct BoardShape {
    // playable[column][row]; cells the file does not cover are playable.
    std::array<std::array<bool, kBoardRows>, kBoardColumns> playable{};
};

struct BoardShapeRead {
    std::optional<BoardShape> shape;
    std::string error;
};

// The file's bytes; a short, oversized or malformed file gives an error, never a crash.
BoardShapeRead decodeBoardShape(std::span<const std::uint8_t> bytes);
// Reads "data/array_data_<number>.data" through kite::Files.
BoardShapeRead loadBoardShape(int number);

}  // namespace quibo::viewer
