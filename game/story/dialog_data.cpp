/*
 * Reads conversation tables into Dialogdata records: the row reader is handed to loadTable as the
 * callback that fills one record.
 */
#include "story/dialog_data.hpp"

#include "data/data_set.hpp"

namespace quibo {

// Columns are consumed by position, so swapping two reads would put one column's value into
// another's field.
void readDialogRow(DataSet& set, Dialogdata& line) {
    line.character = set.readString2();
    line.side = set.readInt();
    line.lineKr = set.readString2();
    line.nameKr = set.readString2();
    line.pose = set.readString2();
    line.unused6 = set.readString2();
    line.itemImage = set.readString2();
    line.inventionIndex = set.readInt();
    line.lineEn = set.readString2();
    line.lineMa = set.readString2();
    line.nameEn = set.readString2();
    line.nameMa = set.readString2();
}

void loadDialogList(std::string_view file, std::vector<kite::Ptr<Dialogdata>>& lines) {
    loadTable(file, lines, readDialogRow);
}

}  // namespace quibo
