#pragma once
// The two pages of a new membership: the ID page (a caution first, then the ID and the
// password typed twice) and the nickname and avatar page. The title and a guest on the map
// show the same pages with the same rules and messages; each screen keeps the nodes and
// sends the requests, these steps do the rest.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kite/base/ref.hpp"
#include "kite/core/node.hpp"
#include "kite/ui/button.hpp"
#include "kite/ui/edit_box.hpp"
#include "kite/ui/widget.hpp"

namespace quibo {

class GameData;

// How long a broken rule or a refusal is shown before the page reads as before.
inline constexpr float kSignUpMessageSeconds = 2.0F;

// The ID page's three inputs.
struct SignUpBoxes {
    kite::EditBox* id = nullptr;
    kite::EditBox* password = nullptr;
    kite::EditBox* retype = nullptr;
};

// The ID page at its caution, with its texts; never null (an empty node when the file is
// unusable, so the screen still opens).
kite::Ptr<kite::Node> loadSignUpPage(const GameData& data);
// The nickname and avatar page with its texts; the check button shows the unconfirmed face.
kite::Ptr<kite::Node> loadAvatarPage(const GameData& data);

// The first press turns the caution into the input page and reports true; later presses
// change nothing and report false (the inputs are checked then).
bool revealSignUpInputs(kite::Node* page, const SignUpBoxes& boxes, const GameData& data);
void setSignUpBoxesEnabled(const SignUpBoxes& boxes, bool enabled);
// The key of the first rule the typed ID and passwords break; nullopt when they keep them all.
std::optional<std::string> checkSignUpBoxes(const SignUpBoxes& boxes);
// The ID page's message line shows the text of `key` for a while.
void showSignUpMessage(kite::Node* page, const GameData& data, const std::string& key);

// The avatars of the page in child order, all unselected, each button with `onTouch`.
std::vector<kite::Node*> collectAvatars(kite::Node* page,
                                        const kite::Widget::TouchCallback& onTouch);
void drawAvatarSelected(kite::Node* avatar, bool selected);
// Selects the avatar whose button was touched. True when another avatar gave up its selection
// (the moment the choice sound plays); false when nothing was selected before or the touched
// one already was.
bool moveAvatarSelection(const std::vector<kite::Node*>& avatars, const kite::Widget* touched);
// Position of the selected avatar, 0 when none is.
int selectedAvatarNumber(const std::vector<kite::Node*>& avatars);

// The check button's two faces: unconfirmed ("DUPLICATE_CHECK") or confirmed ("OK", the next
// press signs up).
void setNicknameButtonFace(kite::Button* check, bool confirmed, const GameData& data);
bool isNicknameConfirmed(const kite::Button* check, const GameData& data);
// The nickname box, the check button, the page's close button and every avatar.
void setAvatarPageEnabled(kite::Node* page, kite::EditBox* nickname, kite::Button* check,
                          const std::vector<kite::Node*>& avatars, bool enabled);
// The nickname line shows `text`; `restore` runs after a while. A new message restarts the
// wait, so each one is read for the whole time.
void showNicknameMessage(kite::Node* page, const std::string& text, std::function<void()> restore);
// The nickname line shows the nickname rule again.
void restoreNicknameRule(kite::Node* page, const GameData& data);

}  // namespace quibo
