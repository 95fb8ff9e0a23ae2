#include "game_tables.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "data/data_set.hpp"
#include "data/stage_data.hpp"
#include "game_replies.hpp"
#include "kite/files/plist.hpp"
#include "server_log.hpp"
#include "story/dialog_data.hpp"

namespace quibo::server {
namespace {

constexpr std::array<const char*, 2> kLanguages{"kr", "en"};

std::optional<std::vector<std::uint8_t>> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
}

bool storyGivesInvention(const std::string& dataDir, const std::string& dialog) {
    if (dialog.empty()) {
        return false;
    }
    const std::string path = dataDir + "/dialog/" + dialog + ".data";
    auto bytes = readBytes(path);
    if (!bytes) {
        serverLog("warning: story %s is missing; its stage gives no invention", path.c_str());
        return false;
    }
    DataSet set(std::move(*bytes));
    std::vector<kite::Ptr<Dialogdata>> lines;
    readRows<Dialogdata>(set, path, lines, readDialogRow);
    return std::any_of(lines.begin(), lines.end(),
                       [](const auto& line) { return line->inventionIndex >= 0; });
}

StageRule ruleOf(const StageData& stage, const std::string& dataDir) {
    StageRule rule;
    rule.starScores.assign(stage.starScores.begin(), stage.starScores.end());
    rule.moveLimit = stage.moveLimit > 0 ? stage.moveLimit : -1;
    rule.timeLimit = stage.timeLimit > 0 ? stage.timeLimit : -1;
    rule.givesInvention = storyGivesInvention(dataDir, stage.outroDialog);
    return rule;
}

// What the bound allows, measured against real plays (docs/server.md): the best plays average
// at most 1,150 points a turn and make a move at most every two seconds.
constexpr std::int64_t kTurnPoints = 5000;        // 25 cells at the top cascade score (200) a turn
constexpr std::int64_t kMovesPerTenSeconds = 10;  // one a second on a time stage
constexpr std::int64_t kStarShare = 3;            // never below three times the top star score
// What an item adds, in turns.
constexpr std::int64_t kClockMoves = 3;
constexpr std::int64_t kClockSeconds = 10;
constexpr std::int64_t kArrowTurns = 5;  // five moves scored twice
constexpr std::int64_t kBombTurns = 2;   // the board at once, with its cascade
// A skill: three more moves, five doubled, three exchanges that cost no move, or ten seconds
// of frozen moves or extra lightning: at most ten seconds of moves.
constexpr std::int64_t kSkillTurns = kMovesPerTenSeconds;

}  // namespace

GameTables GameTables::load(const std::string& dataDir,
                            const std::array<std::vector<std::string>, kItemKinds>& extraNames) {
    GameTables tables;
    const std::string stagePath = dataDir + "/stage_data.data";
    if (auto bytes = readBytes(stagePath)) {
        DataSet set(std::move(*bytes));
        std::vector<kite::Ptr<StageData>> rows;
        readRows<StageData>(set, stagePath, rows, readStageRow);
        for (const auto& row : rows) {
            // The table numbers stages from 0, the protocol from 1; the first row of a number wins.
            tables.stages_.try_emplace(row->stageNo + 1, ruleOf(*row, dataDir));
        }
        serverLog("stage table %s: %zu stages", stagePath.c_str(), tables.stages_.size());
    } else {
        serverLog("warning: cannot open the stage table %s; STAGE_CLEAR will refuse every stage",
                  stagePath.c_str());
    }
    tables.itemNames_ = extraNames;
    for (const char* language : kLanguages) {
        const std::string path = dataDir + "/localization/" + language + ".plist";
        const auto bytes = readBytes(path);
        const kite::PlistResult texts =
            bytes ? kite::parsePlist(std::string_view(reinterpret_cast<const char*>(bytes->data()),
                                                      bytes->size()))
                  : kite::PlistResult{};
        if (!texts.value || !texts.value->isDict()) {
            serverLog("warning: cannot read the texts %s; PLUS_ITEM takes only other names",
                      path.c_str());
            continue;
        }
        for (int i = 0; i < kItemKinds; ++i) {
            const kite::PlistValue* name = texts.value->find("ITEM_NAME_" + std::to_string(i));
            if (name != nullptr && !name->asString().empty()) {
                tables.itemNames_[static_cast<std::size_t>(i)].push_back(name->asString());
            }
        }
    }
    return tables;
}

const StageRule* GameTables::stage(int number) const {
    const auto found = stages_.find(number);
    return found != stages_.end() ? &found->second : nullptr;
}

std::int64_t GameTables::turnAllowance(const StageRule& rule, const PlayItems& items) {
    const bool timed = rule.moveLimit <= 0 && rule.timeLimit > 0;
    // With both limits the moves run out first or the time does: the moves bound it.
    const std::int64_t base = rule.moveLimit > 0 ? rule.moveLimit
                              : timed ? std::int64_t{rule.timeLimit} * kMovesPerTenSeconds / 10
                                      : 0;
    const std::int64_t perClock = timed ? kClockSeconds * kMovesPerTenSeconds / 10 : kClockMoves;
    return base + perClock * items.clocks + kArrowTurns * items.arrows +
           kSkillTurns * items.glasses + kBombTurns * items.bombs;
}

std::int64_t GameTables::scoreBound(const StageRule& rule, const PlayItems& items) {
    const std::int64_t stars = rule.starScores.empty() ? 0 : rule.starScores.back();
    const std::int64_t bound =
        std::max(turnAllowance(rule, items) * kTurnPoints, kStarShare * stars);
    return std::min(bound, kMaxScore);
}

int GameTables::starsFor(const StageRule& rule, std::int64_t score) {
    const auto reached = std::count_if(rule.starScores.begin(), rule.starScores.end(),
                                       [score](std::int64_t needed) { return score >= needed; });
    return static_cast<int>(std::min<std::ptrdiff_t>(reached, kMaxStars));
}

std::optional<int> GameTables::itemByName(std::string_view name) const {
    for (int i = 0; i < kItemKinds; ++i) {
        const auto& names = itemNames_[static_cast<std::size_t>(i)];
        if (name == replies::kItemKeys[static_cast<std::size_t>(i)] ||
            std::find(names.begin(), names.end(), name) != names.end()) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace quibo::server
