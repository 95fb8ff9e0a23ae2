/*
 * Checks the binary table reader against hand-made bytes. A table opens with two-byte column and
 * row counts and its header strings; the constructor skips these, and the values are then read in
 * sequence, with no type marks to guide the reader. A read past the end sets a flag and gives an
 * empty result.
 */
#include "data/data_set.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "table_writer.hpp"

namespace quibo {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(DataSet, HeaderBlockIsSkipped) {
    // Two columns: four header strings of lengths 3, 5, 3, 5 put the first value at 28.
    testing::TableWriter w({"abc", "defgh"}, 1);
    w.i32(7);
    DataSet set(w.bytes());
    EXPECT_EQ(set.columnCount(), 2);
    EXPECT_EQ(set.rowCount(), 1);
    // Four bytes of counts, then each string with a two-byte length: 4 + 5 + 7 + 5 + 7 = 28.
    EXPECT_EQ(set.position(), 28);
    EXPECT_EQ(set.readInt(), 7);
    EXPECT_FALSE(set.overrun());
}

TEST(DataSet, EmptyHeaderHasNoRows) {
    DataSet set(Bytes{0, 0, 0, 0});
    EXPECT_EQ(set.columnCount(), 0);
    EXPECT_EQ(set.rowCount(), 0);
    EXPECT_EQ(set.position(), 4);
}

TEST(DataSet, ValueEncodings) {
    // Integers are stored high byte first. A float is two integers, divisor before dividend: 150 /
    // 100 = 1.5, and 5 / 0 gives infinity.
    Bytes b{0,    0,    0,    0,                   // no columns, no rows
            0xFF, 0xFF, 0xFF, 0xFE,                // readInt -2
            0xFF, 0xFE,                            // readShort 65534
            0x00, 0x00,                            // readString2 ""
            0,    0,    0,    100,  0, 0, 0, 150,  // readFloat 1.5
            3,    'a',  0,    'b',                 // readString: cut at the zero byte
            0x80,                                  // readByte 128
            0x02,                                  // readBool true
            0,    0,    0,    0,    0, 0, 0, 5};   // readFloat 5 / 0
    DataSet set(b);
    EXPECT_EQ(set.readInt(), -2);
    EXPECT_EQ(set.readShort(), 65534);
    const int before = set.position();
    EXPECT_EQ(set.readString2(), "");
    EXPECT_EQ(set.position(), before + 2);
    EXPECT_FLOAT_EQ(set.readFloat(), 1.5F);
    // The value stops at the zero byte, but the position moves past all three bytes; otherwise the
    // next read would not give 128.
    EXPECT_EQ(set.readString(), "a");
    EXPECT_EQ(set.readByte(), 128);
    EXPECT_TRUE(set.readBool());
    EXPECT_TRUE(std::isinf(set.readFloat()));
    // The last read ends exactly at the end of the data, which is not an overrun.
    EXPECT_FALSE(set.overrun());
}

TEST(DataSet, ReadsPastTheEndStopAndFlag) {
    DataSet set(Bytes{0, 0, 0, 1, 0, 9, 'x'});  // a string claiming 9 bytes, holding 1
    // A string that does not fit comes back empty, not as the one byte present, and the reads
    // after it give 0 or nothing.
    EXPECT_EQ(set.readString2(), "");
    EXPECT_TRUE(set.overrun());
    EXPECT_EQ(set.readInt(), 0);
    EXPECT_EQ(set.readIntoBuffer(3).size(), 0U);
}

// The header claims five rows but breaks off inside its first string. A row count of 0 keeps
// callers from looping over rows that are not there.
TEST(DataSet, TruncatedHeaderGivesNoRows) {
    DataSet set(Bytes{0, 2, 0, 5, 0, 3, 'a'});
    EXPECT_TRUE(set.overrun());
    EXPECT_EQ(set.rowCount(), 0);
}

}  // namespace
}  // namespace quibo
