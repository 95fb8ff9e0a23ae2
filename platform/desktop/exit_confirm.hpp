#pragma once
// The desktop's stand-in for the phone's exit dialog: a modal panel with a title, a message
// and two buttons; confirming ends the application, cancelling closes the panel.

#include <string>

#include "kite/base/ref.hpp"
#include "kite/core/event.hpp"
#include "kite/core/node.hpp"

namespace quibo {

class ExitConfirm : public kite::Node {
  public:
    ExitConfirm();
    static kite::Ptr<ExitConfirm> create(const std::string& title, const std::string& message);

    void onEnter() override;
    void onExit() override;

  private:
    void drawPanel(const std::string& title, const std::string& message);
    kite::Node* buttonAt(kite::Vec2 world) const;
    void selectButton(const kite::Node& button);

    kite::Ptr<kite::EventListenerTouchOneByOne> listener_;
    kite::Node* pressed_ = nullptr;  // a child, while a touch is down on it
};

inline constexpr const char* kExitConfirmButton = "button_Confirm";
inline constexpr const char* kExitCancelButton = "button_Cancel";

}  // namespace quibo
