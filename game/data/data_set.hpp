#pragma once
// The cursor over one data table file: a big-endian header of column and row counts, a
// skipped block of 2 x columns names, then rows of values whose order only each loader knows.
//
// Reads are bounded: a read that would run past the end returns a zero value and marks the set
// as overrun, so a loader can stop at the last complete record instead of reading garbage.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kite/base/ref.hpp"

namespace quibo {

class DataSet : public kite::Ref {
  public:
    explicit DataSet(std::vector<std::uint8_t> bytes);

    // The table file through the asset search paths; null (with a log line) when missing.
    static kite::Ptr<DataSet> open(std::string_view assetPath);

    int columnCount() const { return columnCount_; }
    int rowCount() const { return rowCount_; }
    int position() const { return static_cast<int>(position_); }
    // True once any read ran past the end of the file.
    bool overrun() const { return overrun_; }

    int readByte();
    bool readBool();
    int readShort();
    int readInt();
    float readFloat();
    std::string readString();
    std::string readString2();
    std::vector<std::uint8_t> readIntoBuffer(std::size_t count);

  private:
    bool available(std::size_t count);
    std::uint32_t readBigEndian(std::size_t count);
    std::string readBytesAsText(std::size_t length);

    std::vector<std::uint8_t> data_;
    std::size_t position_ = 0;
    int columnCount_ = 0;
    int rowCount_ = 0;
    bool overrun_ = false;
};

// Reads `set.rowCount()` records with `readRow` and appends each complete one to `list`; a
// file that ends early keeps the records before the break and logs one line naming the file.
template <class Record, class ReadRow>
void readRows(DataSet& set, std::string_view fileName, std::vector<kite::Ptr<Record>>& list,
              ReadRow readRow);

void logEarlyEnd(std::string_view fileName, int rowsRead, int rowsAnnounced);

template <class Record, class ReadRow>
void readRows(DataSet& set, std::string_view fileName, std::vector<kite::Ptr<Record>>& list,
              ReadRow readRow) {
    for (int row = 0; row < set.rowCount(); ++row) {
        auto record = kite::make<Record>();
        readRow(set, *record);
        if (set.overrun()) {
            logEarlyEnd(fileName, row, set.rowCount());
            return;
        }
        list.push_back(std::move(record));
    }
}

// Opens a table file and reads all its complete rows into `list` (nothing when it is missing).
template <class Record, class ReadRow>
void loadTable(std::string_view fileName, std::vector<kite::Ptr<Record>>& list, ReadRow readRow) {
    auto set = DataSet::open(fileName);
    if (set) {
        readRows<Record>(*set, fileName, list, readRow);
    }
}

}  // namespace quibo
