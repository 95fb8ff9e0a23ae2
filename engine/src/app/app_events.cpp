// SDL input and window events turned into engine touches, keys and life-cycle changes.
#include <SDL.h>

#include "kite/app/application.hpp"
#include "kite/core/director.hpp"
#include "kite/core/renderer.hpp"

namespace kite {
namespace {

// Several SDL keys share one engine code, so Escape and the Android back key both arrive as Back.
// Keys without a case give Unknown, which handleKey drops.
KeyCode toKeyCode(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Back;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Enter;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        case SDLK_TAB:
            return KeyCode::Tab;
        default:
            return KeyCode::Unknown;
    }
}

// Key presses and releases count as text events too, because the hook may want editing keys such
// as Backspace or Enter while a box is being edited.
bool isTextEvent(Uint32 type) {
    return type == SDL_TEXTINPUT || type == SDL_TEXTEDITING || type == SDL_TEXTEDITING_EXT ||
           type == SDL_KEYDOWN || type == SDL_KEYUP;
}

}  // namespace

void Application::handleEvent(const SDL_Event& event) {
    // The hook gets first refusal: when it returns true the event ends here, so a key used for
    // editing does not also reach the dispatcher as a key press.
    if (textInputHook_ && isTextEvent(event.type) && textInputHook_(event)) {
        return;
    }
    switch (event.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            enterBackground();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            enterForeground();
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(event);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            forceRedraw();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            handleKey(event);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touch screens also report a made-up mouse; the finger events already count.
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
                const bool down = event.type == SDL_MOUSEBUTTONDOWN;
                // A release counts only if its press is still active. After cancelActiveTouch has
                // cleared mouseDown_, the later physical release is dropped, so listeners do not
                // hear Ended after Cancelled.
                if (down || mouseDown_) {
                    mouseDown_ = down;
                    pointer(
                        down ? TouchPhase::Began : TouchPhase::Ended,
                        {static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
                }
            }
            break;
        case SDL_MOUSEMOTION:
            // Movement with no button held is plain hovering and makes no touch.
            if (mouseDown_ && event.motion.which != SDL_TOUCH_MOUSEID) {
                pointer(TouchPhase::Moved,
                        {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            handleFinger(event);
            break;
        default:
            break;
    }
}

void Application::forceRedraw() {
    // There is no renderer until createWindowAndRenderer has succeeded; until then the request
    // does nothing.
    if (renderer_) {
        renderer_->forceNextFrame();
    }
}

void Application::handleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The new size must be stored first: syncRenderer copies the viewport offset from
            // view_ to the renderer, and the forced frame should be drawn with that offset.
            view_.setFrameSize(
                {static_cast<float>(event.window.data1), static_cast<float>(event.window.data2)});
            syncRenderer();
            forceRedraw();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            // What the window shows may have been lost or covered; draw it again.
            forceRedraw();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // The release may go to another window, so the touch ends now. Unlike minimizing,
            // losing focus does not put the game in the background.
            cancelActiveTouch();
            forceRedraw();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            if (!options_.headless) {  // the offscreen window is hidden by design
                enterBackground();
            }
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            forceRedraw();
            // This event also comes when the game was not in the background; enterForeground then
            // returns at once, so the delegate is not told twice.
            enterForeground();
            break;
        default:
            break;
    }
}

void Application::handleKey(const SDL_Event& event) {
    // A held key gives one down and one up. The text hook ran earlier in handleEvent, so it is
    // still offered the repeats.
    if (event.key.repeat != 0) {
        return;
    }
    const KeyCode code = toKeyCode(event.key.keysym.sym);
    if (code != KeyCode::Unknown) {
        director_->getEventDispatcher().dispatchKey(code, event.type == SDL_KEYDOWN);
    }
}

void Application::handleFinger(const SDL_Event& event) {
    if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) {
        return;  // a mouse SDL turned into a finger; the mouse events already count
    }
    // SDL reports finger positions as shares of the window, so they are scaled to the units mouse
    // events use: x = 0.25 in a frame 1280 wide becomes 320.
    const Size frame = view_.getFrameSize();
    const Vec2 pixel{event.tfinger.x * frame.width, event.tfinger.y * frame.height};
    // One touch at a time: the first finger down owns it until it lifts.
    if (event.type == SDL_FINGERDOWN) {
        if (fingerDown_) {
            return;
        }
        fingerDown_ = true;
        finger_ = event.tfinger.fingerId;
        pointer(TouchPhase::Began, pixel);
        return;
    }
    // Drops the movement and lifting of other fingers, and also the rest of a touch that
    // cancelActiveTouch already ended while the finger stayed down.
    if (!fingerDown_ || event.tfinger.fingerId != finger_) {
        return;
    }
    if (event.type == SDL_FINGERUP) {
        fingerDown_ = false;
        pointer(TouchPhase::Ended, pixel);
    } else {
        pointer(TouchPhase::Moved, pixel);
    }
}

// Losing focus and entering the background can follow each other; the second call finds both flags
// clear and sends nothing. Mouse and finger share touch_, so one Cancelled covers either, at the
// last known position.
void Application::cancelActiveTouch() {
    if (!mouseDown_ && !fingerDown_) {
        return;
    }
    mouseDown_ = false;
    fingerDown_ = false;
    director_->getEventDispatcher().dispatchTouch(TouchPhase::Cancelled, touch_);
}

// Mouse and finger input meet here. The touch is updated before it is dispatched, for Ended as
// well, so listeners see the point of release in design space.
void Application::pointer(TouchPhase phase, Vec2 pixel) {
    const Vec2 design = view_.windowToDesign(pixel);
    if (phase == TouchPhase::Began) {
        touch_.begin(0, design);
    } else {
        touch_.moveTo(design);
    }
    director_->getEventDispatcher().dispatchTouch(phase, touch_);
}

}  // namespace kite
