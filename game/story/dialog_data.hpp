#pragma once
// One line of a map conversation, as a row of a conversation file "data/dialog/<name>.data".

#include <string>
#include <string_view>
#include <vector>

#include "kite/base/ref.hpp"

namespace quibo {

class DataSet;

class Dialogdata : public kite::Ref {
  public:
    // The speaker's folder; "pantryol" speaks without a moving mouth.
    std::string character;
    int side = 1;  // 0: the speaker stands on the left
    std::string lineKr;
    std::string nameKr;
    std::string pose;
    std::string unused6;
    std::string itemImage = "-1";  // "-1": the line gives nothing
    int inventionIndex = -1;
    std::string lineEn;
    std::string lineMa;
    std::string nameEn;
    std::string nameMa;
};

void readDialogRow(DataSet& set, Dialogdata& line);
// Appends every complete row of the file to `lines`; a missing file adds nothing (logged).
void loadDialogList(std::string_view file, std::vector<kite::Ptr<Dialogdata>>& lines);

}  // namespace quibo
