/*
 * Passes SDL's text and key events to TextInputRouter while it is active, and reports whether each
 * one was taken. In the other direction, useSdlTextInput gives the router a function that starts
 * and stops SDL's text input.
 */
#include "kite/ui/sdl_text_input.hpp"

#include <SDL.h>

#include <cstring>
#include <string_view>

#include "kite/ui/text_input.hpp"

namespace kite {
namespace {

KeyCode editingKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Enter;
        // The Android back button and the Escape key both end editing.
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Back;
        default:
            return KeyCode::Unknown;
    }
}

// Stops at the size of the event's array, so text that fills it without a closing zero is not read
// past its end.
std::string_view bounded(const char* text, std::size_t capacity) {
    return {text, strnlen(text, capacity)};
}

}  // namespace

bool routeSdlTextEvent(const SDL_Event& event) {
    TextInputRouter& router = TextInputRouter::instance();
    if (!router.isActive()) {
        return false;
    }
    switch (event.type) {
        case SDL_TEXTINPUT:
            return router.onTextInput(bounded(event.text.text, sizeof(event.text.text)));
        case SDL_TEXTEDITING:
            return router.onComposition(bounded(event.edit.text, sizeof(event.edit.text)));
        case SDL_TEXTEDITING_EXT:
            return router.onComposition(event.editExt.text != nullptr ? event.editExt.text : "");
        case SDL_KEYDOWN: {
            const KeyCode code = editingKey(event.key.keysym.sym);
            // Ordinary characters come as SDL_TEXTINPUT, so their key presses are reported as not
            // taken.
            return code != KeyCode::Unknown && router.onKey(code);
        }
        case SDL_KEYUP:
            // The release of a key the box took is not a key press for the game either.
            return editingKey(event.key.keysym.sym) != KeyCode::Unknown;
        default:
            return false;
    }
}

// Call this before a box takes the focus: the router uses the switch only when input turns on or
// off.
void useSdlTextInput() {
    TextInputRouter::instance().setTextInputSwitch([](bool active) {
        if (active) {
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    });
}

}  // namespace kite
