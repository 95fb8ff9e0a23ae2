// Progress and rankings: stage clears (best score and stars per player and stage), the
// ending, and the ranking rows around a player.

#include <algorithm>

#include "game_replies.hpp"
#include "game_service.hpp"

namespace quibo::server {

using namespace replies;

// Records one stage result. Parsing, account, stage order and plausibility are checked in turn,
// and the first failure answers and ends the request. What passes is merged with the stored best,
// written, and only then copied into the in-memory ranking.
void GameService::stageClear(const Query& q, Respond& respond) {
    std::string problem;
    const auto stage = q.integer("stage", 1, kStageCount, problem);
    // Each parameter is read only if the one before it was valid, so problem describes the first
    // bad one and testing invention alone covers all four.
    const auto score = stage ? q.integer("score", 0, kMaxScore, problem) : std::nullopt;
    const auto stars = score ? q.integer("star", 0, kMaxStars, problem) : std::nullopt;
    const auto invention = stars ? q.integer("invention", 0, 1, problem) : std::nullopt;
    if (!invention) {
        respond(badRequest("STAGE_CLEAR", problem));
        return;
    }
    auto account = accountFor(q, "nickname", "STAGE_CLEAR", respond);
    if (!account) {
        return;
    }
    const int at = static_cast<int>(*stage);
    // Stages open one at a time: with 3 cleared, stage 4 or any earlier one is accepted and stage
    // 5 is refused.
    if (at > account->stagesCleared + 1) {
        respond(failure("STAGE_CLEAR", 200, "that stage is not open yet"));
        return;
    }
    if (!settings_.trustedNetwork) {
        const std::string wrong =
            playProblem(account->id, at, *score, static_cast<int>(*stars), *invention == 1);
        if (!wrong.empty()) {
            respond(failure("STAGE_CLEAR", 200, wrong));
            return;
        }
        tickets_.cleared(account->id);
    }
    const auto previous = storage_.stageResult(account->id, at);
    // The starting best of -1 lets a first clear with score 0 still count as an improvement and
    // receive a sequence number.
    StageResult result = previous.value_or(StageResult{at, -1, 0, 0});
    const int clearedBefore = account->stagesCleared;
    const int inventionsBefore = account->inventionCount;
    if (*score > result.bestScore) {
        result.bestScore = *score;
        result.reachedSeq = lastSeq_ + 1;  // ties go to whoever reached the score first
    }
    result.stars = std::max(result.stars, static_cast<int>(*stars));
    account->stagesCleared = std::max(account->stagesCleared, at);
    // Only the first stored result of a stage can add an invention, so replaying it does not raise
    // the count again.
    if (!previous && *invention == 1) {
        ++account->inventionCount;
    }
    const bool accountChanged =
        account->stagesCleared != clearedBefore || account->inventionCount != inventionsBefore;
    const bool resultChanged =
        !previous || result.bestScore != previous->bestScore || result.stars != previous->stars;
    // A replay that beats nothing writes nothing.
    const StoreStatus status = accountChanged && resultChanged
                                   ? storage_.saveStageClear(*account, result)
                               : resultChanged  ? storage_.saveStageResult(account->id, result)
                               : accountChanged ? storage_.updateProgress(*account)
                                                : StoreStatus::Ok;
    if (status != StoreStatus::Ok) {
        respond(failure("STAGE_CLEAR", 500, "storage failed"));
        return;
    }
    if (resultChanged) {
        // The number taken above becomes used only once the store succeeded. If just the stars
        // improved, result keeps its older number and max leaves lastSeq_ alone: 41 stays 41 when
        // the row holds 30.
        lastSeq_ = std::max(lastSeq_, result.reachedSeq);
        setDisplay(*account, false);
        putRanking(at, account->id, result.bestScore, result.reachedSeq);
    }
    json body = reply("STAGE_CLEAR", true);
    body["STAGE_CLEAR"] = account->stagesCleared;
    body["INVENTION_COUNT"] = account->inventionCount;
    respond({200, std::move(body)});
}

// Why a result cannot come from a play of the stage (empty when it can).
std::string GameService::playProblem(std::int64_t accountId, int stage, std::int64_t score,
                                     int stars, bool invention) const {
    const StageRule* rule = tables_.stage(stage);
    if (rule == nullptr) {
        return "the server has no such stage";
    }
    // This must come before the score check, whose bound depends on the items recorded for the
    // open play.
    if (!tickets_.isOpen(accountId)) {
        return "no play is open: a bulb opens one";
    }
    if (score > GameTables::scoreBound(*rule, tickets_.items(accountId))) {
        return "no play of the stage reaches that score";
    }
    // The match is exact, so claiming fewer stars than the score earns is refused as well.
    if (stars != GameTables::starsFor(*rule, score)) {
        return "the stars do not match the score";
    }
    // Only a claimed invention is checked; leaving it out on a stage that gives one is accepted.
    if (invention && !rule->givesInvention) {
        return "the stage gives no invention";
    }
    return {};
}

// Answers the top three rows of a stage plus the rows around the named player, who must be the
// session's own unless the network is trusted and no session was sent.
void GameService::ranking(const Query& q, Respond& respond) {
    std::string problem;
    const auto nickname = q.text("nickname", 1, kLookupMax, problem);
    const auto stage = nickname ? q.integer("stage", 1, kStageCount, problem) : std::nullopt;
    if (!stage) {
        respond(badRequest("RANKING", problem));
        return;
    }
    const int at = static_cast<int>(*stage);
    json top = json::array();
    for (const RankRow& row : rankings_.top(at, 3)) {
        top.push_back(rankRow(row));
    }
    const auto accountId = storage_.accountIdByNickname(*nickname);
    // On a trusted network without a session this check is skipped, because mayActFor would answer
    // "no such player" for an unknown nickname; here that player still gets the top rows and an
    // empty NEAR.
    if (!(settings_.trustedNetwork && !sessionAccount_) &&
        !mayActFor(accountId, "RANKING", respond)) {
        return;
    }
    json near = json::array();
    if (accountId) {
        for (const RankRow& row : rankings_.near(at, *accountId, 2)) {
            near.push_back(rankRow(row));
        }
    }
    json body = reply("RANKING", true);
    body["TOP_3"] = std::move(top);
    body["NEAR"] = std::move(near);
    respond({200, std::move(body)});
}

// Marks the ending as reached. Repeating the request is harmless, since the flag is only ever set
// here; save has already answered when it returns false.
void GameService::setCleared(const Query& q, Respond& respond) {
    auto account = accountFor(q, "id", "SET_CLEAR", respond);
    if (!account) {
        return;
    }
    account->isCleared = true;
    if (save(*account, "SET_CLEAR", respond)) {
        respond({200, reply("SET_CLEAR", true)});
    }
}

}  // namespace quibo::server
