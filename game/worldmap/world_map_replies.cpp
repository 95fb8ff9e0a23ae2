// The server's replies on the map, by their TYPE, and the map's way of waiting for one.

#include <string>

#include "app/globals.hpp"
#include "app/loading_scene.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/core/director.hpp"
#include "net/plumo_network.hpp"
#include "net/reply_json.hpp"
#include "worldmap/world_map_scene.hpp"

namespace quibo {

namespace {

// The ranking rows of one array member; false when any row is not a ranking row.
bool readRows(const nlohmann::json& reply, std::string_view key,
              std::vector<kite::Ptr<RankData>>& rows) {
    for (const nlohmann::json& element : arrayMember(reply, key)) {
        kite::Ptr<RankData> row = RankData::fromReply(element);
        if (!row) {
            return false;
        }
        rows.push_back(std::move(row));
    }
    return true;
}

bool hasString(const nlohmann::json& reply, const char* key) {
    const auto member = reply.find(key);
    return member != reply.end() && member->is_string();
}

}  // namespace

bool WorldMapScene::sendAndWait(const char* type, const std::vector<std::string>& arguments) {
    if (!PlumoNetwork::getInstance()->sendData(type, arguments)) {
        return false;
    }
    kite::Director* director = kite::Director::getInstance();
    if (director == nullptr) {
        return true;
    }
    kite::WeakPtr<WorldMapScene> self(this);
    director->getEventDispatcher().addCustomEventListener(type, [self](kite::EventCustom& event) {
        if (kite::Ptr<WorldMapScene> map = self.lock()) {
            map->parseNetworkResult(PlumoNetwork::replyText(event));
        }
    });
    return true;
}

void WorldMapScene::parseNetworkResult(const std::string& replyText) {
    const auto reply = parseReply(replyText);
    const std::optional<std::string> type =
        reply && reply->is_object() ? replyType(*reply) : std::nullopt;
    if (!type) {
        // Nothing to act on; the player gets the map back rather than a frozen screen.
        kite::log("world map: a reply without a TYPE was dropped");
        enableButton(true);
        return;
    }
    if (*type == "RANKING") {
        onRankingReply(replyText);
    } else if (*type == "BUY_ITEM") {
        onBuyItemReply(replyText);
    } else if (*type == "USE_BULB") {
        onUseBulbReply(replyText);
    } else if (*type == "SET_CLEAR") {
        LoadingScene::openWithType(LOADING_EPILOGUE);
    } else if (*type == "SPECIAL_PACK") {
        onSpecialPackReply(replyText);
    } else if (*type == "ID_CHECK") {
        onIdCheckReply(replyText);
    } else if (*type == "NICKNAME_CHECK") {
        onNicknameCheckReply(replyText);
    } else if (*type == "GUEST_JOIN") {
        onGuestJoinReply(replyText);
    }
}

// A refused ranking, or one with a row the map cannot read, keeps the rows it had; the popup
// opens in every case.
void WorldMapScene::onRankingReply(const std::string& replyText) {
    const nlohmann::json reply = parseReply(replyText).value_or(nlohmann::json());
    if (replySucceeded(reply)) {
        std::vector<kite::Ptr<RankData>> top3;
        std::vector<kite::Ptr<RankData>> near;
        if (readRows(reply, "TOP_3", top3) && readRows(reply, "NEAR", near)) {
            top3Ranks_ = std::move(top3);
            nearRanks_ = std::move(near);
        } else {
            kite::log("world map: a ranking row could not be read; the last rows stay");
        }
    }
    drawEnterNode();
}

void WorldMapScene::onUseBulbReply(const std::string& replyText) {
    const nlohmann::json reply = parseReply(replyText).value_or(nlohmann::json());
    if (!replySucceeded(reply)) {
        drawNoBulb();
        return;
    }
    gameData_->parseBulbTime(replyText);
    globals_->playEffect(kMapSelectSound);
    LoadingScene::openWithType(LOADING_GAME);
}

// The server's counts replace the game's. A count the reply does not carry keeps the one the
// game has: a reply that says nothing must not empty the player's bag. A refusal ("SUCCESS"
// false, e.g. a product the server does not sell) is told as one, never as a purchase.
void WorldMapScene::onBuyItemReply(const std::string& replyText) {
    const nlohmann::json reply = parseReply(replyText).value_or(nlohmann::json());
    const auto counted = [&](const char* key, int& count) {
        const auto member = reply.is_object() ? reply.find(key) : reply.end();
        if (member != reply.end() && member->is_number_integer()) {
            count = intMember(reply, key);
        }
    };
    gameData_->itemCounts.resize(kItemKinds);
    const char* keys[kItemKinds] = {"ARROW_COUNT", "CLOCK_COUNT", "GLASSES_COUNT", "BOMB_COUNT"};
    for (int item = 0; item < kItemKinds; ++item) {
        counted(keys[item], gameData_->itemCounts[static_cast<std::size_t>(item)]);
    }
    counted("BULB_COUNT", gameData_->bulbCount);
    const auto success = reply.is_object() ? reply.find("SUCCESS") : reply.end();
    const bool refused = success != reply.end() && !replySucceeded(reply);
    drawBuySuccess(nullptr, refused ? 0 : 1);
    setLabelBulb();
    if (gameData_->bulbCount >= kBulbCap) {
        gameData_->stopBulbThread();
    }
}

void WorldMapScene::onSpecialPackReply(const std::string& replyText) {
    const nlohmann::json reply = parseReply(replyText).value_or(nlohmann::json());
    const bool offered = replySucceeded(reply);
    const bool complete =
        hasString(reply, "CODE") && hasString(reply, "START_DATE") && hasString(reply, "END_DATE");
    if (offered && !complete) {
        // An offer the shop cannot name is no offer: the shop opens without it.
        kite::log("world map: a special pack without its code or dates was left out");
    }
    specialOnOffer_ = offered && complete;
    if (specialOnOffer_) {
        specialCode_ = stringMember(reply, "CODE");
        specialPeriod_ =
            "(" + stringMember(reply, "START_DATE") + " ~ " + stringMember(reply, "END_DATE") + ")";
        const auto& selling = gameData_->sellingList;
        for (const kite::Ptr<SellingData>& record : selling) {
            if (record->productKey == specialCode_) {
                specialSelling_ = record;
                break;
            }
        }
        if ((!specialSelling_ || specialSelling_->productKey != specialCode_) && !selling.empty()) {
            specialSelling_ = selling.back();
        }
    }
    drawShop(shopBulbTab);
}

}  // namespace quibo
