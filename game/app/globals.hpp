#pragma once
// The process-wide settings and small shared services: screen geometry, the sound switches,
// the language, the player's stored keys, and the platform's network state, busy indicator
// and exit confirmation.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kite/base/math.hpp"

namespace kite {
class SettingsStore;
}

namespace quibo {

class Globals {
  public:
    static Globals* getInstance();
    // Tests start over as a new run of the program would; the game keeps its one instance.
    static void destroyInstance();

    Globals();
    ~Globals();
    Globals(const Globals&) = delete;
    Globals& operator=(const Globals&) = delete;

    void loadOption();
    void saveOption();
    void loadLanguage();
    void saveLanguage();
    void saveAutoLogin(bool autoLogin);
    bool loadAutoLogin();
    void saveIsGuest(bool guest);
    bool loadIsGuest();
    void saveID(const std::string& id);
    std::string loadID();
    // The automatic log-in's own secret, which the server gives each account; empty: none.
    void saveAutoLoginToken(const std::string& token);
    std::string loadAutoLoginToken();
    // The server session of the last log-in (empty: none), sent with every request.
    void saveSessionToken(const std::string& token);
    std::string loadSessionToken();
    void savePairTutorial();
    bool loadPairTutorial();

    void playEffect(const std::string& path);
    void playBG(const std::string& path);
    void stopBG();

    std::vector<std::string> tokenizeText(const std::string& text, char separator) const;
    std::optional<std::string> qURLencode(const char* text) const;

    int check3GWifi();
    void drawActivity();
    void hideActivity();
    void drawExitPopup(const std::string& title, const std::string& message);

    kite::Size winSize;
    kite::Vec2 originSize;
    bool isBGM = true;
    bool isFX = true;
    bool isPrologue = true;
    bool endingStarted = false;
    bool isLanguage = false;
    std::string language;
    bool activityShown = false;

  private:
    std::unique_ptr<kite::SettingsStore> store_;
};

// The file of the settings store in the per-user folder.
inline constexpr const char* kSettingsFileName = "settings.json";

}  // namespace quibo
