#pragma once
// The one door typed text comes in by: the application hands every text, composition (IME)
// and editing key event here, and the router passes it to the edit box being edited. It
// also tells the application when to switch the platform's text input on and off.

#include <functional>
#include <string_view>

#include "kite/base/ref.hpp"
#include "kite/core/event.hpp"

namespace kite {

class EditBox;

class TextInputRouter {
  public:
    static TextInputRouter& instance();

    // Called with true when an edit box starts editing and false when editing ends (the
    // desktop starts and stops SDL text input here, phones show and hide the keyboard).
    using TextInputSwitch = std::function<void(bool active)>;
    void setTextInputSwitch(TextInputSwitch onOff) { switch_ = std::move(onOff); }

    // Each returns true when an edit box took the event (it then is not a key press).
    // Committed text, UTF-8.
    bool onTextInput(std::string_view utf8);
    // The text being composed, shown but not committed; empty when composition ends.
    bool onComposition(std::string_view utf8);
    // Backspace, Enter and Back (Escape) while editing.
    bool onKey(KeyCode code);

    // The edit box being edited, or null.
    EditBox* focused() const;
    bool isActive() const { return focused() != nullptr; }

    // Used by the edit boxes themselves.
    void focus(EditBox* box);
    void blur(EditBox* box);

  private:
    WeakPtr<EditBox> focused_;
    TextInputSwitch switch_;
    bool active_ = false;  // the switch was last told "on"
};

}  // namespace kite
