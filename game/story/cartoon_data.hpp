#pragma once
// One step of a cartoon page: the range of the page's timeline that one touch plays, a row of
// the page's step file "data/cartoon/<name>_<page>.data" (pages counted from 1).

#include <string>
#include <string_view>
#include <vector>

#include "kite/base/ref.hpp"

namespace quibo {

class DataSet;

class CartoonData : public kite::Ref {
  public:
    std::string unused1;  // read and kept; nothing shows it
    int startFrame = 0;
    int endFrame = 0;
};

void readCartoonRow(DataSet& set, CartoonData& step);
// Appends every complete row of the file to `steps`; a missing file adds nothing (logged).
void loadCartoonSteps(std::string_view file, std::vector<kite::Ptr<CartoonData>>& steps);

}  // namespace quibo
