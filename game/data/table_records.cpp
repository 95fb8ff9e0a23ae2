/*
 * Turns the rows of five small tables into records. Each read function takes one row's fields from
 * the DataSet by position, and each load function passes its reader to loadTable, which fills the
 * caller's list. The order of the assignments is therefore the column order of the file, and a
 * column nothing uses still has to be read.
 */
#include "data/table_records.hpp"

#include "app/text_utils.hpp"
#include "data/data_set.hpp"

namespace quibo {

void readInventionRow(DataSet& set, InventionData& r) {
    r.flagImage = set.readString2();
    r.unused2 = set.readInt();
    r.titleKr = set.readString2();
    r.titleEn = set.readString2();
    r.titleMa = set.readString2();
    r.imageCode = set.readString2();
    r.ageKr = set.readString2();
    r.ageEn = set.readString2();
    r.unused9 = set.readString2();
    r.unused10 = set.readString2();
    r.unused11 = set.readString2();
}

// A tutorialStage of -1 is the value PairingGameScene::checkTutorial searches for. The page kind
// stays a plain int and is not checked against PageKind.
void readTutorialRow(DataSet& set, TutorialData& r) {
    r.titleKr = set.readString2();
    r.titleEn = set.readString2();
    r.titleMa = set.readString2();
    r.pageKind = set.readInt();
    r.unused5 = set.readInt();
    r.textKr = set.readString2();
    r.textEn = set.readString2();
    r.textMa = set.readString2();
    r.tutorialImage = set.readString2();
    r.tutorialStage = set.readInt();
    r.nameKr = set.readString2();
    r.nameEn = set.readString2();
    r.nameMa = set.readString2();
}

void readLoadingRow(DataSet& set, LoadingData& r) {
    r.tipKr = set.readString2();
    r.tipEn = set.readString2();
    r.tipMa = set.readString2();
    r.tipImage = set.readString2();
}

void readNameRow(DataSet& set, NameRecord& r) {
    r.name = set.readString2();
}

// The unused columns are read only to move past them; dropping one would shift every later field
// of the row.
void readSellingRow(DataSet& set, SellingData& r) {
    r.unused1 = set.readString2();
    r.productNo = set.readInt();
    r.contentsText = set.readString2();
    // The counts follow the order of SellingData::Content, so a list read as 0, 0, 0, 0, 5 means
    // five bulbs.
    r.contents = parseIntList(r.contentsText);
    r.unused4 = set.readFloat();
    r.price = set.readInt();
    r.unused6 = set.readString2();
    r.storeProductId = set.readString2();
    r.productKey = set.readString2();
    r.unused9 = set.readFloat();
    r.priceBefore = set.readInt();
    r.unused11 = set.readInt();
}

void loadInventionList(std::string_view file, std::vector<kite::Ptr<InventionData>>& list) {
    loadTable(file, list, readInventionRow);
}

void loadTutorialList(std::string_view file, std::vector<kite::Ptr<TutorialData>>& list) {
    loadTable(file, list, readTutorialRow);
}

void loadLoadingTipList(std::string_view file, std::vector<kite::Ptr<LoadingData>>& list) {
    loadTable(file, list, readLoadingRow);
}

// loadTable fills lists of counted records, so the names pass through temporary ones. They are
// appended in file order, after anything already in the list.
void loadNameList(std::string_view file, std::vector<std::string>& names) {
    std::vector<kite::Ptr<NameRecord>> records;
    loadTable(file, records, readNameRow);
    for (const auto& record : records) {
        names.push_back(record->name);
    }
}

void loadSellingList(std::string_view file, std::vector<kite::Ptr<SellingData>>& list) {
    loadTable(file, list, readSellingRow);
}

}  // namespace quibo
