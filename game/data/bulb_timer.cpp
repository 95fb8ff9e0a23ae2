// The bulb countdown of the game data record: the server says how many bulbs the player holds,
// how long until the next and how long one takes; between its reports the record counts down
// once a second and, when the time runs out, adds the bulb itself and tells the server.

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <optional>

#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/core/director.hpp"
#include "net/plumo_network.hpp"
#include "net/reply_json.hpp"

namespace quibo {

namespace {

constexpr const char* kBulbThreadKey = "bulbThread";
constexpr const char* kNoCountdown = "-1";

// One "%d" of the C library's scanning: blanks, an optional sign, digits; the text after it.
std::optional<int> scanInt(std::string_view& text) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    long long value = 0;
    const auto [end, code] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (end == text.data() + at) {
        return std::nullopt;
    }
    if (code == std::errc::result_out_of_range) {
        value = LLONG_MAX;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    value = negative ? -value : value;
    return value < INT_MIN ? INT_MIN : (value > INT_MAX ? INT_MAX : static_cast<int>(value));
}

// Minutes, a colon, seconds; the parts the text does not supply keep their old values.
void scanClock(std::string_view text, BulbClock& clock) {
    const auto minutes = scanInt(text);
    if (!minutes) {
        return;
    }
    clock.minutes = *minutes;
    if (!text.starts_with(':')) {
        return;
    }
    text.remove_prefix(1);
    if (const auto seconds = scanInt(text)) {
        clock.seconds = *seconds;
    }
}

// A server's odd clock must not walk the counter off the end of int.
int decremented(int value) {
    return value == INT_MIN ? value : value - 1;
}

}  // namespace

void GameData::parseBulbTime(std::string_view reply) {
    std::string error;
    const auto document = parseReply(reply, &error);
    if (!document || !document->is_object()) {
        kite::log("parseBulbTime: the reply is not a JSON object; bulbs unchanged");
        return;
    }
    bulbCount = intMember(*document, "BULB_COUNT");
    const std::string time = stringMember(*document, "BULB_TIME");
    bulbChargeSeconds = intMember(*document, "BULB_CHARGE_SECOND");
    if (time == kNoCountdown) {
        return;  // also a running countdown goes on
    }
    scanClock(time, bulbClock);
    startBulbThread();
}

void GameData::startBulbThread() {
    kite::Director* director = kite::Director::getInstance();
    if (director == nullptr) {
        kite::log("startBulbThread: the engine is not running; no countdown");
        return;
    }
    // Scheduling the key again replaces the running countdown, so there is only ever one.
    director->getScheduler().schedule([this](float elapsed) { bulbThread(elapsed); }, this, 1.0F,
                                      kite::kScheduleRepeatForever, 0.0F, false, kBulbThreadKey);
}

void GameData::stopBulbThread() {
    if (kite::Director* director = kite::Director::getInstance()) {
        director->getScheduler().unschedule(kBulbThreadKey, this);
    }
}

bool GameData::isBulbThreadRunning() const {
    kite::Director* director = kite::Director::getInstance();
    return director != nullptr && director->getScheduler().isScheduled(kBulbThreadKey, this);
}

void GameData::bulbThread(float elapsed) {
    const int seconds = bulbClock.seconds;
    bulbClock.seconds = decremented(seconds);
    if (seconds == 0) {
        bulbClock.seconds = 59;
        const int minutes = bulbClock.minutes;
        bulbClock.minutes = decremented(minutes);
        if (minutes == 0) {
            ++bulbCount;
            doBulbPlus();
            if (bulbCount == kBulbCap) {
                stopBulbThread();  // the clock stays at -1:59; the map hides it while full
            } else {
                bulbClock.minutes = bulbChargeSeconds / 60 - 1;
            }
        }
    }
    kite::log("%f bulbtime = %s", static_cast<double>(elapsed), bulbClockText().c_str());
}

void GameData::doBulbPlus() {
    PlumoNetwork::getInstance()->sendData("PLUS_BULB", {userId});
}

std::string GameData::bulbClockText() const {
    char text[48];
    std::snprintf(text, sizeof text, "%d:%d%d", bulbClock.minutes, bulbClock.seconds / 10,
                  bulbClock.seconds % 10);
    return text;
}

}  // namespace quibo
