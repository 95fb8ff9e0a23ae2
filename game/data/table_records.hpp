#pragma once
// The records of the smaller tables loaded at start: inventions, tutorial pages, loading tips
// and shop products, and the loaders of their files.

#include <string>
#include <string_view>
#include <vector>

#include "kite/base/ref.hpp"

namespace quibo {

class DataSet;

class InventionData : public kite::Ref {
  public:
    std::string flagImage;
    int unused2 = 0;
    std::string titleKr;
    std::string titleEn;
    std::string titleMa;
    std::string imageCode;
    std::string ageKr;
    std::string ageEn;
    std::string unused9;
    std::string unused10;
    std::string unused11;
};

class TutorialData : public kite::Ref {
  public:
    enum PageKind { PAGE_PICTURE = -1, PAGE_MOVE_HINT = 0, PAGE_SKILL_HINT = 1, PAGE_STORY = 2 };

    std::string titleKr;
    std::string titleEn;
    std::string titleMa;
    int pageKind = 0;
    int unused5 = 0;
    std::string textKr;
    std::string textEn;
    std::string textMa;
    std::string tutorialImage;
    int tutorialStage = 0;  // -1: a page of the card pairing game
    std::string nameKr;
    std::string nameEn;
    std::string nameMa;
};

class LoadingData : public kite::Ref {
  public:
    std::string tipKr;
    std::string tipEn;
    std::string tipMa;
    std::string tipImage;
};

// A plain text held in a list of records (the jigsaw's picture names).
class NameRecord : public kite::Ref {
  public:
    std::string name;
};

class SellingData : public kite::Ref {
  public:
    enum Content { CONTENT_ARROW, CONTENT_CLOCK, CONTENT_GLASSES, CONTENT_BOMB, CONTENT_BULB };

    std::string unused1;
    int productNo = 0;
    std::string contentsText;
    std::vector<int> contents;  // arrows, clocks, glasses, bombs, bulbs
    float unused4 = 0.0F;
    int price = 0;
    std::string unused6;
    std::string storeProductId;
    std::string productKey;  // "BULB", or a special pack's code
    float unused9 = 0.0F;
    int priceBefore = 0;
    int unused11 = 0;
};

inline constexpr std::string_view kInventionFile = "data/invention/invention.data";
inline constexpr std::string_view kTutorialFile = "data/tutorial/tutorial.data";
inline constexpr std::string_view kLoadingTipFile = "data/loading/loading.data";
inline constexpr std::string_view kPuzzleInventionFile = "data/puzzle/invention.data";
inline constexpr std::string_view kSellingFile = "data/selling/selling.data";

void readInventionRow(DataSet& set, InventionData& record);
void readTutorialRow(DataSet& set, TutorialData& record);
void readLoadingRow(DataSet& set, LoadingData& record);
void readNameRow(DataSet& set, NameRecord& record);
void readSellingRow(DataSet& set, SellingData& record);

// Each appends every complete row of its file to the list.
void loadInventionList(std::string_view file, std::vector<kite::Ptr<InventionData>>& list);
void loadTutorialList(std::string_view file, std::vector<kite::Ptr<TutorialData>>& list);
void loadLoadingTipList(std::string_view file, std::vector<kite::Ptr<LoadingData>>& list);
void loadNameList(std::string_view file, std::vector<std::string>& names);
void loadSellingList(std::string_view file, std::vector<kite::Ptr<SellingData>>& list);

}  // namespace quibo
