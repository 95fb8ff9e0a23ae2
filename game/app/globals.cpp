/*
 * Keeps the single Globals object and passes its calls on to the settings store, the audio engine
 * and the host bridge. The sound switches and the language are working copies in public fields:
 * changing one affects the running game, but it is stored only by the matching save method. The
 * log-in values have no such copy and are read from the store at each call. Every save flushes at
 * once.
 */
#include "app/globals.hpp"

#include "app/host_bridge.hpp"
#include "app/text_utils.hpp"
#include "kite/audio/audio_engine.hpp"
#include "kite/base/log.hpp"
#include "kite/core/director.hpp"
#include "kite/files/files.hpp"
#include "kite/files/settings_store.hpp"

namespace quibo {

namespace {
// The holder is made on first use and can be emptied and filled again, which destroyInstance
// relies on.
std::unique_ptr<Globals>& instance() {
    static std::unique_ptr<Globals> globals;
    return globals;
}

// These names are the keys of the stored file; renaming one would make a player's existing value
// read as its default.
constexpr const char* kIsOption = "ISOPTION";
constexpr const char* kIsBgm = "ISBGM";
constexpr const char* kIsFx = "ISFX";
constexpr const char* kIsLanguage = "ISLANGUAGE";
constexpr const char* kLanguage = "LANGUAGE";
constexpr const char* kAutoLogin = "AUTOLOGIN";
constexpr const char* kIsGuest = "ISGUEST";
constexpr const char* kId = "ID";
constexpr const char* kPairTutorial = "PAIR_TUTORIAL";
constexpr const char* kAutoLoginToken = "AUTOLOGIN_TOKEN";
constexpr const char* kSessionToken = "SESSION_TOKEN";
}  // namespace

Globals* Globals::getInstance() {
    // After destroyInstance the next call builds a new object that reads the store again, so
    // pointers taken earlier must not be kept.
    if (!instance()) {
        instance() = std::make_unique<Globals>();
    }
    return instance().get();
}

void Globals::destroyInstance() {
    instance().reset();
}

Globals::Globals()
    : store_(std::make_unique<kite::SettingsStore>(
          kite::SettingsStore::open(kite::Files::instance(), kSettingsFileName))) {
    // The geometry is copied once and no method here refreshes it. Without a director both fields
    // keep their default values.
    if (const kite::Director* director = kite::Director::getInstance()) {
        winSize = director->getWinSize();
        originSize = director->getVisibleOrigin();
    }
    loadOption();
    loadLanguage();
}

Globals::~Globals() = default;

void Globals::loadOption() {
    // This key marks that the options were saved before. On a first run it is missing, so both
    // switches are turned on and stored, and the next start takes this branch.
    if (store_->getBool(kIsOption, false)) {
        isBGM = store_->getBool(kIsBgm, true);
        isFX = store_->getBool(kIsFx, true);
        return;
    }
    isBGM = true;
    isFX = true;
    saveOption();
}

void Globals::saveOption() {
    store_->setBool(kIsOption, true);
    store_->setBool(kIsBgm, isBGM);
    store_->setBool(kIsFx, isFX);
    store_->flush();
}

void Globals::loadLanguage() {
    // With no stored choice the language is "kr" but isLanguage stays false, so a default can be
    // told from a choice.
    isLanguage = store_->getBool(kIsLanguage, false);
    language = isLanguage ? store_->getString(kLanguage, "") : "kr";
}

void Globals::saveLanguage() {
    // Written together with the language; without this mark loadLanguage would ignore the stored
    // value and fall back to "kr".
    store_->setBool(kIsLanguage, true);
    store_->setString(kLanguage, language);
    store_->flush();
}

void Globals::saveAutoLogin(bool autoLogin) {
    store_->setBool(kAutoLogin, autoLogin);
    store_->flush();
}

bool Globals::loadAutoLogin() {
    return store_->getBool(kAutoLogin, false);
}

void Globals::saveIsGuest(bool guest) {
    store_->setBool(kIsGuest, guest);
    store_->flush();
}

bool Globals::loadIsGuest() {
    return store_->getBool(kIsGuest, false);
}

void Globals::saveID(const std::string& id) {
    store_->setString(kId, id);
    store_->flush();
}

std::string Globals::loadID() {
    return store_->getString(kId, "");
}

void Globals::saveAutoLoginToken(const std::string& token) {
    store_->setString(kAutoLoginToken, token);
    store_->flush();
}

std::string Globals::loadAutoLoginToken() {
    return store_->getString(kAutoLoginToken, "");
}

void Globals::saveSessionToken(const std::string& token) {
    store_->setString(kSessionToken, token);
    store_->flush();
}

std::string Globals::loadSessionToken() {
    return store_->getString(kSessionToken, "");
}

void Globals::savePairTutorial() {
    // Only ever set to true; there is no call to take it back.
    store_->setBool(kPairTutorial, true);
    store_->flush();
}

bool Globals::loadPairTutorial() {
    return store_->getBool(kPairTutorial, false);
}

void Globals::playEffect(const std::string& path) {
    // Checked only when a sound starts, so turning the switch off does not cut one that is already
    // playing.
    if (isFX) {
        kite::AudioEngine::instance().playEffect(path, false, 1.0F, 0.0F, 1.0F);
    }
}

void Globals::playBG(const std::string& path) {
    // Music that is already playing goes on after the switch is turned off; stopBG ends it and
    // does not look at the switch.
    if (isBGM) {
        kite::AudioEngine::instance().playBackgroundMusic(path, true);
    }
}

void Globals::stopBG() {
    kite::AudioEngine::instance().stopBackgroundMusic();
}

std::vector<std::string> Globals::tokenizeText(const std::string& text, char separator) const {
    // The namespace is needed: without it the name would find this method, which would call itself
    // without end.
    return quibo::tokenizeText(text, separator);
}

std::optional<std::string> Globals::qURLencode(const char* text) const {
    return quibo::qURLencode(text);
}

int Globals::check3GWifi() {
    const int result = hostBridge().isInternetConnected();
    kite::log("result = %d", result);
    return result;
}

void Globals::drawActivity() {
    // The flag is not a counter: after two calls to show the indicator, one call to hide it is
    // enough. The bridge hears only the changes.
    if (!activityShown) {
        hostBridge().drawActivity();
        activityShown = true;
    }
}

void Globals::hideActivity() {
    if (activityShown) {
        hostBridge().hideActivity();
        activityShown = false;
    }
}

void Globals::drawExitPopup(const std::string& title, const std::string& message) {
    // No flag guards this one; each call reaches the bridge.
    hostBridge().drawExitPopup(title, message);
}

}  // namespace quibo
