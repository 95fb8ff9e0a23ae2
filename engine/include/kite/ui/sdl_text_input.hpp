#pragma once
// The desktop's bridge from SDL to the TextInputRouter, so the application's frame loop can
// hand text events over in one line:
//   app.setTextInputHook(kite::routeSdlTextEvent);
//   kite::useSdlTextInput();

union SDL_Event;

namespace kite {

// Text, composition and the editing keys go to the focused edit box; true when one took
// the event. Everything else (and every key while nothing is being edited) is left alone.
bool routeSdlTextEvent(const SDL_Event& event);
// Makes the router switch SDL text input on while an edit box is being edited.
void useSdlTextInput();

}  // namespace kite
