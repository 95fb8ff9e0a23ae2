#pragma once
// The screen between the language choice and the game: it checks the network, brings the
// downloadable assets up to date, and logs the player in (automatically, as a member, as a
// guest, or after a sign-up) before the main menu leads on to a new game or the saved one.
// One layer holds every panel and shows them in turn; the replies of the server move it on.

#include <memory>
#include <string>
#include <vector>

#include "kite/base/ref.hpp"
#include "kite/core/scene.hpp"
#include "kite/net/asset_updater.hpp"
#include "kite/ui/button.hpp"
#include "kite/ui/edit_box.hpp"
#include "kite/ui/widget.hpp"
#include "title/update_folder.hpp"

namespace quibo {

class Globals;
class GameData;

inline constexpr const char* kTitleSceneFile = "images/title/node_title.csb";
inline constexpr const char* kLoginSelectSceneFile = "images/title/node_loginselect.csb";
inline constexpr const char* kSignUpSceneFile = "images/title/nodeSignUp.csb";
inline constexpr const char* kAvatarSceneFile = "images/title/nodeAvatar.csb";
inline constexpr const char* kGuestWarningSceneFile = "images/title/nodeGuestWarning.csb";
inline constexpr const char* kWarningPopupFile = "images/ui/node_warning.csb";
// Every scene file the title builds from; the screen before it decodes their pictures while
// the player reads it, so the title is up at once after the choice.
inline constexpr const char* kTitleSceneFiles[] = {kTitleSceneFile,        kLoginSelectSceneFile,
                                                   kSignUpSceneFile,       kAvatarSceneFile,
                                                   kGuestWarningSceneFile, kWarningPopupFile};
inline constexpr const char* kTitleMusic = "sound/bgm_title.mp3";
inline constexpr const char* kCancelSound = "sound/fx_cancel.mp3";
inline constexpr const char* kUpdateManifest = "manifest/project.manifest";
// Where the automatic log-in's own token is kept in the settings store.
inline constexpr const char* kAutoLoginTokenKey = "AUTOLOGIN_TOKEN";

// The tags the scene files give the title's buttons.
enum TITLE_BUTTON {
    TAG_SIGNUP = 0,
    TAG_LOGIN = 1,
    TAG_NEWGAME = 2,
    TAG_CONTINUE = 3,
    TAG_SIGNUP_NEXT = 4,
    TAG_SIGNUP_CLOSE = 5,
    TAG_AVATAR_CLOSE = 6,
    TAG_NICKNAME_CHECK = 7,
    TAG_MEMBER = 8,
    TAG_GUEST = 9,
    TAG_GUEST_NEXT = 10,
    TAG_GUEST_CLOSE = 11,
    TAG_LOGIN_CLOSE = 12,
};

class TitleScene : public kite::Layer, public kite::EditBoxDelegate {
  public:
    TitleScene();
    ~TitleScene() override;
    static kite::Ptr<kite::Scene> createScene();
    static kite::Ptr<TitleScene> create();
    // The title straight at its log-in, without the asset check: the automatic log-in when
    // the player chose it (a guest has no other way back to the same account), else the
    // log-in choice. For a session the server has ended.
    static kite::Ptr<kite::Scene> createSceneAtLogIn();
    // Replaces the running scene by that one, whatever it is.
    static void returnToLogIn();

    // Failed update runs in a row, shared by every title of the process.
    static int& updateFailureCount();

    void buttonEvent(kite::Widget* sender, kite::TouchEventType type);

    // Log-in, guest play and the main menu.
    void doLogin();
    void doAutoLogin();
    void doGuestLogin();
    void doNewGame();
    void selectNewGame();
    void drawMainMenu();
    void drawLoginSelect();
    void drawGuestWarning();
    void drawNewGameWarning();
    void selectNewGameWarning(kite::Widget* sender, kite::TouchEventType type);
    void drawNoInternet();
    void drawServeError();
    void selectNoInternet(kite::Widget* sender, kite::TouchEventType type);
    void setEnglish();
    void parseNetworkResult(const std::string& replyText);
    void applyUserData(std::string replyText);

    // Sign-up, nickname and avatar.
    void makeEditBox();
    void drawSignUp();
    void selectSignUpNext();
    void doIDCheck();
    void doNickNameCheck();
    void doSignUp();
    void selectAvatar(kite::Widget* sender, kite::TouchEventType type);
    void endOfNickNameError();

    void editBoxEditingDidBegin(kite::EditBox* box) override;
    void editBoxEditingDidEnd(kite::EditBox* box) override;
    void editBoxTextChanged(kite::EditBox* box, const std::string& text) override;
    void editBoxReturn(kite::EditBox* box) override;

    // The asset update before the way in.
    void assetsManager();
    void selectWifi(kite::Widget* sender, kite::TouchEventType type);
    void drawDownloadProgress();
    void onUpdateEvent(const kite::UpdateEvent& event);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // The panels and boxes, for the screen's own steps and for tests.
    kite::Node* titleNode() const { return titleNode_.get(); }
    kite::Node* loginNode() const { return loginNode_; }
    kite::Node* mainMenuNode() const { return mainMenuNode_; }
    kite::Node* loginSelectNode() const { return loginSelectNode_.get(); }
    kite::Node* signUpNode() const { return signUpNode_.get(); }
    kite::Node* avatarNode() const { return avatarNode_.get(); }
    kite::Node* guestWarningNode() const { return guestWarningNode_.get(); }
    kite::Node* newGameWarningNode() const { return newGameWarning_.get(); }
    kite::Node* wifiNode() const { return wifiNode_; }
    kite::Node* downloadPanel() const { return downloadPanel_; }
    kite::EditBox* loginIdBox() const { return loginIdBox_.get(); }
    kite::EditBox* loginPasswordBox() const { return loginPasswordBox_.get(); }
    kite::EditBox* signUpIdBox() const { return signUpIdBox_.get(); }
    kite::EditBox* signUpPasswordBox() const { return signUpPasswordBox_.get(); }
    kite::EditBox* signUpRetypeBox() const { return signUpRetypeBox_.get(); }
    kite::EditBox* nicknameBox() const { return nicknameBox_.get(); }
    const std::vector<kite::Node*>& avatarList() const { return avatarList_; }
    kite::Button* nicknameCheckButton() const { return nicknameCheck_; }
    bool isNicknameConfirmed() const;
    bool isUpdateAccepted() const { return updateAccepted_; }
    int panelLine() const { return panelLineY_; }

  private:
    void drawTitle();
    void layoutTitle(kite::Node& root);
    void drawLoginPanels();
    void drawSignUpPanel();
    void drawAvatarPanel();
    void attachButton(kite::Node* root, const char* name);
    void placeEditBox(kite::Node* panel, const char* placeholderName, kite::Ptr<kite::EditBox>& box,
                      int row);
    void wayIn();
    void removeGuestWarning();
    void closeNewGameWarning();
    // Sends and waits for the reply of the same TYPE; false when the request was refused.
    bool sendAndWait(const char* type, const std::vector<std::string>& arguments);
    // The steps every accepted log-in shares: the record, the token, the stored keys, the menu.
    void finishLogin(const std::string& replyText);
    void storeAutoLoginToken(const std::string& replyText);
    void loginRefused();
    void setLoginControlsEnabled(bool enabled);
    void setSignUpBoxesEnabled(bool enabled);
    void setAvatarControlsEnabled(bool enabled);
    void setNicknameButtonFace(bool confirmed);
    void drawAvatarSelected(kite::Node* avatar, bool selected);
    void showSignUpMessage(const std::string& key);
    void showNickNameError(const std::string& key);
    void onIdCheckReply(bool success);
    void onNicknameCheckReply(bool success);
    void onSignUpReply(bool success, const std::string& replyText);
    kite::Ptr<kite::Node> makeWarningPopup(const char* titleKey, const char* textKey);
    void moveDownloadPanel(float dy);
    void showProgress(const kite::UpdateEvent& event);
    void updateFailed(const kite::UpdateEvent& event);
    void releaseUpdater();

    Globals* globals_ = nullptr;
    GameData* gameData_ = nullptr;
    kite::Ptr<kite::Node> titleNode_;
    kite::Node* loginNode_ = nullptr;
    kite::Node* mainMenuNode_ = nullptr;
    kite::Node* wifiNode_ = nullptr;
    kite::Node* downloadPanel_ = nullptr;
    kite::Ptr<kite::Node> loginSelectNode_;
    kite::Ptr<kite::Node> signUpNode_;
    kite::Ptr<kite::Node> avatarNode_;
    kite::Ptr<kite::Node> guestWarningNode_;
    kite::Ptr<kite::Node> newGameWarning_;
    kite::Ptr<kite::EditBox> loginIdBox_;
    kite::Ptr<kite::EditBox> loginPasswordBox_;
    kite::Ptr<kite::EditBox> signUpIdBox_;
    kite::Ptr<kite::EditBox> signUpPasswordBox_;
    kite::Ptr<kite::EditBox> signUpRetypeBox_;
    kite::Ptr<kite::EditBox> nicknameBox_;
    std::vector<kite::Node*> avatarList_;  // children of the avatar panel's "nodeAvatar"
    kite::Button* nicknameCheck_ = nullptr;
    std::unique_ptr<kite::AssetUpdater> updater_;
    bool updateAccepted_ = false;
    bool autoLoginPending_ = false;
    bool built_ = false;
    bool entered_ = false;
    bool wayInTaken_ = false;
    bool startAtLogIn_ = false;
    int panelLineY_ = 0;
};

}  // namespace quibo
