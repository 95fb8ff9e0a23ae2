/*
 * Tracks the one edit box that receives typed text and turns the platform's text input on and off
 * with it. The box is held weakly, so the on... methods lock it first, which also keeps it alive
 * during the call, and return false when there is none.
 */
#include "kite/ui/text_input.hpp"

#include "kite/ui/edit_box.hpp"

namespace kite {

TextInputRouter& TextInputRouter::instance() {
    static TextInputRouter router;
    return router;
}

EditBox* TextInputRouter::focused() const {
    return focused_.get();
}

void TextInputRouter::focus(EditBox* box) {
    Ptr<EditBox> previous = focused_.lock();
    if (previous.get() == box) {
        return;
    }
    // The new box is stored before the old one ends its editing. If that leads to blur for the old
    // box, blur sees another box in focus and leaves the input on.
    focused_ = box;
    if (previous) {
        previous->endEditing();
    }
    // Moving from one box to another finds the input already active, so it is not switched again.
    if (!active_) {
        active_ = true;
        if (switch_) {
            switch_(true);
        }
    }
}

void TextInputRouter::blur(EditBox* box) {
    // A box going away may already read as expired here; it still ends the input.
    EditBox* current = focused_.get();
    if (!active_ || (current != nullptr && current != box)) {
        return;
    }
    focused_ = WeakPtr<EditBox>();
    active_ = false;
    if (switch_) {
        switch_(false);
    }
}

bool TextInputRouter::onTextInput(std::string_view utf8) {
    Ptr<EditBox> box = focused_.lock();
    if (!box) {
        return false;
    }
    box->insertText(utf8);
    return true;
}

bool TextInputRouter::onComposition(std::string_view utf8) {
    Ptr<EditBox> box = focused_.lock();
    if (!box) {
        return false;
    }
    box->setComposition(utf8);
    return true;
}

bool TextInputRouter::onKey(KeyCode code) {
    Ptr<EditBox> box = focused_.lock();
    if (!box) {
        return false;
    }
    switch (code) {
        case KeyCode::Backspace:
            box->deleteBackward();
            return true;
        case KeyCode::Enter:
            box->pressReturn();
            return true;
        case KeyCode::Back:
            box->endEditing();
            return true;
        // Other keys are reported as not taken, so the caller can still use them.
        default:
            return false;
    }
}

}  // namespace kite
