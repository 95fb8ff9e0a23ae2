/*
 * Turns a baked board file into a grid of playable flags. The bytes are read strictly in order:
 * column and row counts, two length-prefixed texts per column, which are skipped, then one 32-bit
 * value per cell. A read that would pass the end yields nothing, and the decoder turns that into
 * an error without a shape. Loading by number adds the file's name to such an error.
 */
#include "board_shape.hpp"

#include "kite/files/files.hpp"

namespace quibo::viewer {

namespace {

// Big-endian reads that stop at the end of the bytes instead of running past it.
class Cursor {
  public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::optional<std::uint16_t> u16() {
        if (!has(2)) {
            return std::nullopt;
        }
        // The high byte comes first: 01 02 reads as 258.
        const auto value = static_cast<std::uint16_t>((bytes_[at_] << 8U) | bytes_[at_ + 1]);
        at_ += 2;
        return value;
    }
    std::optional<std::int32_t> i32() {
        if (!has(4)) {
            return std::nullopt;
        }
        // Gathered unsigned so that shifting into the top bit is well defined; FF FF FF FF then
        // converts to -1, the mark of a hole.
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value = (value << 8U) | bytes_[at_ + static_cast<std::size_t>(i)];
        }
        at_ += 4;
        return static_cast<std::int32_t>(value);
    }
    bool skipText() {
        const auto length = u16();
        if (!length || !has(*length)) {
            return false;
        }
        at_ += *length;
        return true;
    }

  private:
    // `at_` never exceeds the size, because each read checks here before advancing, so the
    // subtraction cannot wrap.
    bool has(std::size_t count) const { return bytes_.size() - at_ >= count; }
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

}  // namespace

BoardShapeRead decodeBoardShape(std::span<const std::uint8_t> bytes) {
    Cursor cursor(bytes);
    const auto columns = cursor.u16();
    const auto rows = cursor.u16();
    if (!columns || !rows) {
        return {std::nullopt, "the board file is too short for its header"};
    }
    // This check keeps the cell loop's indices inside the fixed arrays. Zero columns or rows pass
    // and leave the board fully playable.
    if (*columns > kBoardColumns || *rows > kBoardRows) {
        return {std::nullopt, "a board has at most 8 columns and 9 rows"};
    }
    for (int i = 0; i < 2 * *columns; ++i) {
        if (!cursor.skipText()) {
            return {std::nullopt, "the board file ends inside its header"};
        }
    }
    BoardShape shape;
    // Set before the cells are read, so an 8-row file leaves row 8 playable.
    for (auto& column : shape.playable) {
        column.fill(true);
    }
    // The first row of the file is the topmost row of the board.
    for (int n = *rows; n >= 1; --n) {
        for (int column = 0; column < *columns; ++column) {
            const auto value = cursor.i32();
            if (!value) {
                return {std::nullopt, "the board file ends inside its cells"};
            }
            // With 9 rows, the first values read go to index 8 and the last to index 0.
            shape.playable[static_cast<std::size_t>(column)][static_cast<std::size_t>(n - 1)] =
                *value != -1;
        }
    }
    return {shape, {}};
}

BoardShapeRead loadBoardShape(int number) {
    const std::string name = "data/array_data_" + std::to_string(number) + ".data";
    const auto bytes = kite::Files::instance().readBytes(name);
    if (!bytes) {
        return {std::nullopt, name + " is not in the asset tree"};
    }
    BoardShapeRead read = decodeBoardShape(*bytes);
    if (!read.error.empty()) {
        read.error = name + ": " + read.error;
    }
    return read;
}

}  // namespace quibo::viewer
