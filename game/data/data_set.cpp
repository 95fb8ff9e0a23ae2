/*
 * Decodes a table held wholly in memory through one position that only moves forward. The reads
 * pass through available, which either grants the bytes or ends the set for good: overrun_ stays
 * true and the position jumps to the end. The constructor consumes the header, so a loader starts
 * at the first row and must call the readers in the file's column order.
 */
#include "data/data_set.hpp"

#include <algorithm>
#include <cstring>

#include "kite/base/log.hpp"
#include "kite/files/files.hpp"

namespace quibo {

DataSet::DataSet(std::vector<std::uint8_t> bytes) : data_(std::move(bytes)) {
    columnCount_ = readShort();
    rowCount_ = readShort();
    // The names are read only to move the position on to the first row.
    for (int i = 0; i < 2 * columnCount_ && !overrun_; ++i) {
        readString2();
    }
    // A header that breaks off leaves no rows, so readRows builds no record from it.
    if (overrun_) {
        rowCount_ = 0;
    }
}

kite::Ptr<DataSet> DataSet::open(std::string_view assetPath) {
    auto bytes = kite::Files::instance().readBytes(assetPath);
    if (!bytes) {
        kite::log("data file %.*s is missing", static_cast<int>(assetPath.size()),
                  assetPath.data());
        return nullptr;
    }
    return kite::make<DataSet>(std::move(*bytes));
}

bool DataSet::available(std::size_t count) {
    // The position never exceeds the size, so the subtraction cannot wrap, whereas adding a huge
    // count to the position could.
    if (overrun_ || data_.size() - position_ < count) {
        overrun_ = true;
        position_ = data_.size();
        return false;
    }
    return true;
}

std::uint32_t DataSet::readBigEndian(std::size_t count) {
    if (!available(count)) {
        return 0;
    }
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The bytes 0x01 0x02 give 1, then 1 * 256 + 2 = 258.
        value = (value << 8U) | data_[position_ + i];
    }
    position_ += count;
    return value;
}

int DataSet::readByte() {
    return static_cast<int>(readBigEndian(1));
}

bool DataSet::readBool() {
    return readBigEndian(1) != 0;
}

int DataSet::readShort() {
    // No sign is extended: 0xFFFF reads as 65535, not -1.
    return static_cast<int>(readBigEndian(2));
}

int DataSet::readInt() {
    const std::uint32_t bits = readBigEndian(4);
    std::int32_t value = 0;
    // Copying the bits keeps negative numbers: 0xFFFFFFFF becomes -1.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float DataSet::readFloat() {
    // The divisor is stored first: 4 followed by 10 reads as 2.5. Separate statements fix the
    // order of the two reads.
    const int divisor = readInt();
    const int dividend = readInt();
    return static_cast<float>(dividend) / static_cast<float>(divisor);
}

std::string DataSet::readBytesAsText(std::size_t length) {
    if (!available(length)) {
        return {};
    }
    const auto* begin = reinterpret_cast<const char*>(data_.data() + position_);
    // Moves by the full stored length, so a text cut at a zero byte does not shift the next
    // column.
    position_ += length;
    // Callers treat the text as a C string: what follows an embedded zero byte is lost.
    return std::string(begin, std::find(begin, begin + length, '\0'));
}

std::string DataSet::readString() {
    return readBytesAsText(readBigEndian(1));
}

std::string DataSet::readString2() {
    return readBytesAsText(readBigEndian(2));
}

std::vector<std::uint8_t> DataSet::readIntoBuffer(std::size_t count) {
    if (!available(count)) {
        return {};
    }
    std::vector<std::uint8_t> out(data_.begin() + static_cast<std::ptrdiff_t>(position_),
                                  data_.begin() + static_cast<std::ptrdiff_t>(position_ + count));
    position_ += count;
    return out;
}

void logEarlyEnd(std::string_view fileName, int rowsRead, int rowsAnnounced) {
    kite::log("data file %.*s ends early: %d of %d rows read", static_cast<int>(fileName.size()),
              fileName.data(), rowsRead, rowsAnnounced);
}

}  // namespace quibo
