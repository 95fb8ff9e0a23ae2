// Building the game data record from full-size tables: every table loaded at start (100
// stages, the smaller tables and a localization table), read from files as the game does.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/globals.hpp"
#include "data/game_data.hpp"
#include "data/table_writer.hpp"
#include "kite/base/log.hpp"
#include "kite/files/files.hpp"

namespace {

using quibo::testing::TableWriter;

// kStages and kLocalizedKeys decide how much is written and are also the counts
// BM_GameDataConstruction expects to read back, so the writers and the check change together. The
// other sizes only add load and are not checked afterwards.
constexpr int kStages = 100;
constexpr int kInventions = 40;
constexpr int kTutorialPages = 30;
constexpr int kTips = 20;
constexpr int kPuzzlePictures = 10;
constexpr int kProducts = 12;
constexpr int kLocalizedKeys = 400;

// Makes the headers column_0 to column_<n-1>. The names say nothing about the content, so the
// order in which the writers below add cells is what ties a value to its column.
std::vector<std::string> columns(int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        names.push_back("column_" + std::to_string(i));
    }
    return names;
}

// Each pass adds 26 cells, one for each of columns(26). Adding or dropping a cell means changing
// that number too.
void writeStages(const std::filesystem::path& root) {
    TableWriter t(columns(26), kStages);
    for (int i = 0; i < kStages; ++i) {
        const int mission = i % 4;
        t.string2("stage_start_" + std::to_string(i % 10) + ".png");
        t.string2("스테이지 " + std::to_string(i + 1)).string2("Stage " + std::to_string(i + 1));
        t.string2("");
        // The fifth number is 90 only on every fourth row: i = 7 gives mission 3 and 90, while i =
        // 8 gives mission 0 and 0.
        t.i32(i).i32(0).i32(mission).i32(0).i32(mission == 3 ? 90 : 0).i32(25);
        t.i32(12).i32(3).i32(4);
        t.string2("3,6,9,12,15").string2("0,1,2").string2("20,25,30").string2("5,5,5,5,5");
        t.i32(i % 10);
        t.string2("4,8").string2("10,20").string2("6").string2("").string2("12,24");
        t.string2("intro_" + std::to_string(i)).string2("outro_" + std::to_string(i));
        t.string2("10000,20000,30000");
    }
    t.save(root / "data/stage_data.data");
}

// A row is 11 cells, matching columns(11); four of them are empty strings.
void writeInventions(const std::filesystem::path& root) {
    TableWriter t(columns(11), kInventions);
    for (int i = 0; i < kInventions; ++i) {
        t.string2("flag.png").i32(0).string2("발명품").string2("Invention " + std::to_string(i));
        t.string2("").string2("inv_" + std::to_string(i)).string2("1800년").string2("1800");
        t.string2("").string2("").string2("");
    }
    t.save(root / "data/invention/invention.data");
}

// A row is 13 cells, added as five, two, three and three. With 30 pages, i % 3 yields 0, 1 and 2
// ten times each.
void writeTutorial(const std::filesystem::path& root) {
    TableWriter t(columns(13), kTutorialPages);
    for (int i = 0; i < kTutorialPages; ++i) {
        t.string2("튜토리얼").string2("Tutorial").string2("").i32(i % 3).i32(0);
        t.string2("블록을 바꾸어 세 개를 맞추세요.").string2("Swap blocks to match three.");
        t.string2("").string2("tutorial_" + std::to_string(i) + ".png").i32(i);
        t.string2("퀴보").string2("Quibo").string2("");
    }
    t.save(root / "data/tutorial/tutorial.data");
}

// The picture list goes to data/puzzle, so its invention.data does not overwrite the one
// writeInventions saves under data/invention.
void writeSmallTables(const std::filesystem::path& root) {
    TableWriter tips(columns(4), kTips);
    for (int i = 0; i < kTips; ++i) {
        tips.string2("팁 " + std::to_string(i)).string2("Tip " + std::to_string(i));
        tips.string2("").string2("tip_" + std::to_string(i) + ".png");
    }
    tips.save(root / "data/loading/loading.data");
    TableWriter names(columns(1), kPuzzlePictures);
    for (int i = 0; i < kPuzzlePictures; ++i) {
        names.string2("puzzle_" + std::to_string(i) + ".png");
    }
    names.save(root / "data/puzzle/invention.data");
    TableWriter shop(columns(12), kProducts);
    for (int i = 0; i < kProducts; ++i) {
        shop.string2("").i32(i).string2("1,1,1,1,5").f(100, 150).i32(1200).string2("");
        shop.string2("store_" + std::to_string(i)).string2(i == 0 ? "BULB" : "PACK");
        shop.f(1, 0).i32(1500).i32(0);
    }
    shop.save(root / "data/selling/selling.data");
}

// The keys KEY_0 to KEY_399 are all distinct, which the benchmark's final count of kLocalizedKeys
// entries relies on.
void writeLocalization(const std::filesystem::path& root, const std::string& code) {
    // std::ofstream does not create missing folders, so the directory must exist before the file
    // is opened.
    std::filesystem::create_directories(root / "data/localization");
    std::ofstream out(root / ("data/localization/" + code + ".plist"));
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    for (int i = 0; i < kLocalizedKeys; ++i) {
        out << "<key>KEY_" << i << "</key><string>텍스트 " << i << " text</string>";
    }
    out << "</dict></plist>\n";
}

class GameDataFixture {
  public:
    GameDataFixture() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quibo_bench_XXXXXX").string();
        // mkdtemp replaces the six X characters inside the string itself, hence the mutable
        // buffer, and creates a folder with a name not yet in use.
        root_ = mkdtemp(pattern.data());
        const std::filesystem::path assets = root_ / "assets";
        writeStages(assets);
        writeInventions(assets);
        writeTutorial(assets);
        writeSmallTables(assets);
        writeLocalization(assets, "kr");
        kite::Files::instance().setAssetRoot(assets);
        kite::Files::instance().setSearchPaths({});
        kite::Files::instance().setWritablePath(root_ / "user");
        kite::setLogSink([](std::string_view) {});
    }
    GameDataFixture(const GameDataFixture&) = delete;
    GameDataFixture& operator=(const GameDataFixture&) = delete;
    // The singletons are destroyed while their files still exist, and the folder goes last. The
    // error_code overload keeps a failed removal from throwing out of the destructor.
    ~GameDataFixture() {
        quibo::GameData::destroyInstance();
        quibo::Globals::destroyInstance();
        kite::setLogSink(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

  private:
    std::filesystem::path root_;
};

void BM_GameDataConstruction(benchmark::State& state) {
    const GameDataFixture fixture;
    // Created ahead of the loop so that the first timed pass does not also pay for building
    // Globals.
    quibo::Globals::getInstance();
    for (auto _ : state) {
        // Without this, getInstance would hand back the existing record and nothing would be
        // built. The teardown of the previous record is therefore part of the measured time.
        quibo::GameData::destroyInstance();
        quibo::GameData* data = quibo::GameData::getInstance();
        benchmark::DoNotOptimize(data);
    }
    const quibo::GameData* data = quibo::GameData::getInstance();
    // A table that failed to load would make construction look faster than it is, so short counts
    // turn the result into an error.
    if (data->stageList.size() != kStages || data->localization.size() != kLocalizedKeys) {
        state.SkipWithError("the fixture tables were not all read");
    }
}
BENCHMARK(BM_GameDataConstruction)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
