/*
 * Checks how the server settings are put together: built-in defaults, then server.json in the user
 * folder, then environment variables on top. Each test writes the file or sets the variables and
 * calls loadServerSettings(), which reads both afresh. A bad value is skipped and logged by its
 * key or source, and the value beneath it stays in force. Variables belong to the whole process,
 * so the fixture clears them around each test.
 */
#include "net/server_settings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/game_fixture.hpp"

namespace quibo::testing {
namespace {

class ServerSettingsTest : public FreshGame {
  protected:
    void SetUp() override {
        FreshGame::SetUp();
        // A variable set in the shell that runs the tests would otherwise override the files
        // written here.
        clearEnvironment();
    }
    void TearDown() override {
        // What a test sets with setenv outlives it, so it is cleared again for tests that run
        // later in the same process.
        clearEnvironment();
        FreshGame::TearDown();
    }
    static void clearEnvironment() {
        for (const char* name :
             {kServerUrlVariable, kAutoLoginPassCodeVariable, kServerCaFileVariable}) {
            unsetenv(name);
        }
    }
    void writeSettings(const std::string& text) const {
        std::filesystem::create_directories(userFolder());
        // Opening the stream empties an older file, so each call replaces the settings. The
        // temporary stream closes at the end of the statement, so the text is on disk before the
        // next load.
        std::ofstream(userFolder() / kServerSettingsFileName) << text;
    }
    bool loggedContaining(std::string_view part) const {
        for (const auto& line : log) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(ServerSettingsTest, WithoutFileOrEnvironmentTheLocalServerAndNoPassCode) {
    const ServerSettings settings = loadServerSettings();
    EXPECT_EQ(settings.baseUrl, "http://127.0.0.1:8080");
    EXPECT_EQ(settings.autoLoginPassCode, "");
    EXPECT_TRUE(settings.caFile.empty());
    // A missing file is the normal case and logs nothing.
    EXPECT_TRUE(log.empty());
}

TEST_F(ServerSettingsTest, TheFileSetsAndTheEnvironmentOverrides) {
    writeSettings(R"({"baseUrl": "https://game.example:8443/", "autoLoginPassCode": "A1b2C3d4",
                      "caFile": "ca.pem"})");
    ServerSettings settings = loadServerSettings();
    // The slash at the end is gone, so that paths beginning with a slash can be appended.
    EXPECT_EQ(settings.baseUrl, "https://game.example:8443");
    EXPECT_EQ(settings.autoLoginPassCode, "A1b2C3d4");
    // A relative certificate path is taken from the user folder, not from the working directory.
    EXPECT_EQ(settings.caFile, userFolder() / "ca.pem");

    setenv(kServerUrlVariable, "http://10.0.0.5:9000", 1);
    setenv(kAutoLoginPassCodeVariable, "Z9y8X7w6", 1);
    settings = loadServerSettings();
    EXPECT_EQ(settings.baseUrl, "http://10.0.0.5:9000");
    EXPECT_EQ(settings.autoLoginPassCode, "Z9y8X7w6");

    // Set but empty switches the pass code off.
    setenv(kAutoLoginPassCodeVariable, "", 1);
    EXPECT_EQ(loadServerSettings().autoLoginPassCode, "");
}

TEST_F(ServerSettingsTest, BadValuesAreSkippedByKeyWithoutTheirValueInTheLog) {
    writeSettings(R"({"baseUrl": "ftp://secret-host.example/", "autoLoginPassCode": 12345678})");
    setenv(kServerUrlVariable, "http://bad host.example", 1);
    const ServerSettings settings = loadServerSettings();
    // The file's address has the wrong scheme and the variable's has a space in it, so both are
    // passed over and the default remains.
    EXPECT_EQ(settings.baseUrl, "http://127.0.0.1:8080");
    EXPECT_EQ(settings.autoLoginPassCode, "");
    EXPECT_TRUE(loggedContaining("\"autoLoginPassCode\" is not a text"));
    EXPECT_TRUE(loggedContaining("server.json is not an http(s) address"));
    EXPECT_TRUE(loggedContaining("QUIBO_SERVER_URL is not an http(s) address"));
    EXPECT_FALSE(loggedContaining("secret-host"));
    EXPECT_FALSE(loggedContaining("12345678"));
    EXPECT_FALSE(loggedContaining("bad host"));
}

TEST_F(ServerSettingsTest, AFileThatIsNoObjectLeavesTheDefaults) {
    // A cut-off object, an array and an empty file, each replacing the one before.
    for (const char* text : {"{\"baseUrl\": ", "[\"http://x\"]", ""}) {
        writeSettings(text);
        EXPECT_EQ(loadServerSettings().baseUrl, "http://127.0.0.1:8080") << text;
    }
    EXPECT_TRUE(loggedContaining("server.json is not a JSON object"));
}

TEST_F(ServerSettingsTest, OnlyHttpAddressesWithAHostAreAccepted) {
    struct Case {
        const char* url;
        const char* normalized;  // null: refused
    };
    // Trailing slashes go, however many, while a path and the case of the scheme are kept. Refused
    // are addresses with no host, even if a port is given, other schemes or none, a query or
    // fragment, and white space, including a line break at the end.
    const std::vector<Case> cases = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://127.0.0.1:8080///", "http://127.0.0.1:8080"},
        {"HTTPS://example.com/game", "HTTPS://example.com/game"},
        {"http://", nullptr},
        {"http:///path", nullptr},
        {"https://:443", nullptr},
        {"127.0.0.1:8080", nullptr},
        {"file:///etc/passwd", nullptr},
        {"http://host/?id=1", nullptr},
        {"http://host/#top", nullptr},
        {"http://ho st", nullptr},
        {"http://host\n", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto normalized = normalizeServerUrl(c.url);
        // Tested first, because comparing a string with a null pointer is undefined.
        if (c.normalized == nullptr) {
            EXPECT_FALSE(normalized.has_value()) << c.url;
        } else {
            EXPECT_EQ(normalized, c.normalized) << c.url;
        }
    }
}

}  // namespace
}  // namespace quibo::testing
