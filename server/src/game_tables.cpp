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
    // A time stage: count two moves a second, more than the board's animations allow.
    const std::int64_t moves = std::max(0, stage.moveLimit);
    const std::int64_t timeMoves = 2 * std::int64_t{std::max(0, stage.timeLimit)};
    rule.moveAllowance = std::max(moves + timeMoves, std::int64_t{1});
    rule.givesInvention = storyGivesInvention(dataDir, stage.outroDialog);
    return rule;
}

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

std::int64_t GameTables::scoreBound(const StageRule& rule, const PlayItems& items) {
    constexpr std::int64_t kCells = 64;
    constexpr std::int64_t kBestBlockScore = 200;
    constexpr std::int64_t kDoubleScore = 2;
    constexpr std::int64_t kCascade = 8;     // removals one move can set off
    constexpr std::int64_t kSkillShare = 4;  // moves and skills' extra moves, at most
    const std::int64_t itemMoves = 3 * std::int64_t{items.clocks} + 3 * std::int64_t{items.glasses};
    const std::int64_t moves = kSkillShare * (rule.moveAllowance + itemMoves);
    const std::int64_t bound = moves * kCells * kBestBlockScore * kDoubleScore * kCascade;
    const std::int64_t stars = rule.starScores.empty() ? 0 : rule.starScores.back();
    return std::min(std::max(bound, 4 * stars), kMaxScore);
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
