#pragma once
// A started server per test and the requests the game sends, spelled as the game spells them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server_process.hpp"

namespace quibo::server::testing {

inline constexpr const char* kPassCode = "Q8x!k2Zp";

class ServerTest : public ::testing::Test {
  protected:
    explicit ServerTest(std::vector<std::string> extra = {"--autologin-code", kPassCode})
        : server(std::move(extra)) {}

    void SetUp() override { ASSERT_TRUE(server.start()) << server.log(); }

    // A request that must be answered 200 with a JSON object of the request's TYPE.
    nlohmann::json ok(const std::string& pathAndQuery, const std::string& type) {
        const Answer answer = server.call(pathAndQuery);
        EXPECT_EQ(answer.status, 200) << pathAndQuery << " -> " << answer.text;
        EXPECT_TRUE(answer.body.is_object()) << answer.text;
        if (answer.body.is_object()) {
            EXPECT_EQ(answer.body.value("TYPE", ""), type) << answer.text;
        }
        return answer.body;
    }

    nlohmann::json signUp(const std::string& id, const std::string& password,
                          const std::string& nickname, int avatar = 0) {
        return ok("/signup/?id=" + encode(id) + "&passwd=" + encode(password) +
                      "&nickname=" + encode(nickname) + "&avatar=" + std::to_string(avatar),
                  "SIGNUP");
    }
    nlohmann::json login(const std::string& id, const std::string& password) {
        return ok("/login/?id=" + encode(id) + "&passwd=" + encode(password), "LOGIN");
    }
    nlohmann::json guest() { return ok("/guest_login/", "GUEST_LOGIN"); }
    nlohmann::json stageClear(const std::string& nickname, int stage, long long score,
                              int stars = 1, int invention = 0) {
        return ok("/stage_clear/?nickname=" + encode(nickname) + "&stage=" + std::to_string(stage) +
                      "&score=" + std::to_string(score) + "&star=" + std::to_string(stars) +
                      "&invention=" + std::to_string(invention),
                  "STAGE_CLEAR");
    }
    nlohmann::json advanceClock(int seconds) {
        return ok("/test/advance_clock?seconds=" + std::to_string(seconds), "ADVANCE_CLOCK");
    }
    // The user record as a log-in with the pass code returns it (without the auto-login
    // token, which each such log-in replaces).
    nlohmann::json record(const std::string& id) {
        nlohmann::json body = login(id, kPassCode);
        body.erase("AUTOLOGIN_TOKEN");
        body.erase("SESSION_TOKEN");
        return body;
    }

    ServerProcess server;
};

inline bool succeeded(const nlohmann::json& body) {
    return body.is_object() && body.contains("SUCCESS") && body["SUCCESS"].is_boolean() &&
           body["SUCCESS"].get<bool>();
}

}  // namespace quibo::server::testing
