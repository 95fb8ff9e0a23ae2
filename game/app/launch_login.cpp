/*
 * Builds the first scene for a launcher start: either a loading scene directly, or an empty scene
 * that stands in while a log-in request is out. The reply callback applies the user record when it
 * is usable, then sets the requested stage or progress and replaces the waiting scene. That order
 * matters because the record and the launcher both write the current stage, and the launcher's
 * value has to win. A failed log-in only means that no record is applied; the target screen opens
 * either way.
 */
#include "app/launch_login.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "app/loading_scene.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/core/director.hpp"
#include "net/plumo_network.hpp"
#include "net/reply_json.hpp"
#include "title/user_record.hpp"

namespace quibo {

namespace {

// An empty id is what marks a guest throughout this code. The id itself stays out of the log.
const char* whoFor(const LaunchAccount& account) {
    return account.id.empty() ? "a guest" : "the given account";
}

// True when the reply holds a user record to play with; one log line when not. A member's
// log-in says so with its "SUCCESS"; a guest's reply is the record itself.
bool usableRecord(const LaunchAccount& account, const std::optional<std::string>& reply,
                  const std::string& screen) {
    if (!reply) {
        kite::log(
            "launcher: no log-in as %s: the server did not answer (see above); %s "
            "opens with no one logged in, and its requests are refused",
            whoFor(account), screen.c_str());
        return false;
    }
    // Only a member's reply is parsed here. A guest's counts as usable once it has arrived, so
    // applyUserRecord is the first to look inside it.
    if (!account.id.empty()) {
        const auto document = parseReply(*reply);
        if (!document || !replySucceeded(*document)) {
            kite::log(
                "launcher: the server refused the log-in (wrong ID or password?); %s "
                "opens with no one logged in, and its requests are refused",
                screen.c_str());
            return false;
        }
    }
    return true;
}

void openStage(int stage) {
    kite::Director* director = kite::Director::getInstance();
    if (director == nullptr) {
        return;
    }
    // The waiting scene shows nothing, so there is nothing to fade from.
    director->replaceScene(createStageLaunchScene(stage));
}

// Without a director the scene is simply released when the parameter goes out of scope.
void replaceWith(kite::Ptr<kite::Scene> scene) {
    if (kite::Director* director = kite::Director::getInstance()) {
        director->replaceScene(std::move(scene));
    }
}

}  // namespace

kite::Ptr<kite::Scene> createMapLaunchScene(std::optional<int> cleared) {
    GameData* data = GameData::getInstance();
    // Without a value the progress already in the game data stays, which after a log-in is the
    // record's own.
    if (cleared) {
        // clearedStages is a count and nowStage a zero-based index, so a count of 37 makes stage
        // 37 current, in land 37 / 10 = 3. A count of 100 has no stage after it, and min keeps
        // nowStage at 99.
        data->clearedStages = std::clamp(*cleared, 0, kStageCount);
        data->nowStage = std::min(data->clearedStages, kStageCount - 1);
        data->nowLand = data->nowStage / 10;
    }
    kite::Ptr<kite::Scene> scene = LoadingScene::createScene();
    // fromScene cannot give null here: createScene has just added the layer under the tag it looks
    // for.
    LoadingScene::fromScene(scene.get())->setLoadingType(LOADING_WORLDMAP);
    return scene;
}

kite::Ptr<kite::Scene> createMapLoginScene(std::optional<int> cleared,
                                           const LaunchAccount& account) {
    // The reply can come after this function has returned, so the account and the progress are
    // captured by value.
    const auto done = [account, cleared](std::optional<std::string> reply) {
        if (usableRecord(account, reply, "the world map")) {
            applyUserRecord(*reply);
            kite::log("launcher: logged in as %s; opening the world map", whoFor(account));
        }
        replaceWith(createMapLaunchScene(cleared));
    };
    PlumoNetwork* network = PlumoNetwork::getInstance();
    const bool sent = account.id.empty()
                          ? network->sendForReply("GUEST_LOGIN", {}, done)
                          : network->sendForReply("LOGIN", {account.id, account.password}, done);
    // With no request out there is no reply to wait for, so the real scene is returned instead of
    // an empty one that nothing would replace.
    if (!sent) {
        kite::log("launcher: the log-in could not be sent; the map opens with no one logged in");
        return createMapLaunchScene(cleared);
    }
    return kite::Scene::create();
}

kite::Ptr<kite::Scene> createStageLaunchScene(int stage) {
    GameData* data = GameData::getInstance();
    // Clamped before the land is derived from it: 125 becomes stage 99 in land 9, and -3 becomes
    // stage 0 in land 0. findStageData takes no argument, so the stage has to be in place before
    // that call.
    data->nowStage = std::clamp(stage, 0, kStageCount - 1);
    data->nowLand = data->nowStage / 10;
    data->findStageData();
    kite::Ptr<kite::Scene> scene = LoadingScene::createScene();
    LoadingScene::fromScene(scene.get())->setLoadingType(LOADING_GAME);
    return scene;
}

kite::Ptr<kite::Scene> createLaunchLoginScene(int stage, const LaunchAccount& account) {
    // The record sets the player's own current stage; the launcher's stage is set after it.
    const auto done = [account, stage](std::optional<std::string> reply) {
        if (usableRecord(account, reply, "stage " + std::to_string(stage))) {
            applyUserRecord(*reply);
            kite::log("launcher: logged in as %s; opening stage %d", whoFor(account), stage);
        }
        openStage(stage);
    };
    PlumoNetwork* network = PlumoNetwork::getInstance();
    const bool sent = account.id.empty()
                          ? network->sendForReply("GUEST_LOGIN", {}, done)
                          : network->sendForReply("LOGIN", {account.id, account.password}, done);
    if (!sent) {
        kite::log("launcher: the log-in could not be sent; stage %d opens with no one logged in",
                  stage);
        return createStageLaunchScene(stage);
    }
    return kite::Scene::create();
}

}  // namespace quibo
