/*
 * Ties a keyboard listener to the given screen and opens the exit confirmation through Globals
 * when the back key is released. Without a director nothing is registered.
 */
#include "app/back_key_exit.hpp"

#include "app/globals.hpp"
#include "data/game_data.hpp"
#include "kite/core/director.hpp"
#include "kite/core/event.hpp"
#include "kite/core/node.hpp"

namespace quibo {

void addBackKeyExit(kite::Node& screen) {
    kite::Director* director = kite::Director::getInstance();
    if (director == nullptr) {
        return;
    }
    auto listener = kite::EventListenerKeyboard::create();
    listener->onKeyReleased = [](kite::KeyCode code) {
        if (code != kite::KeyCode::Back) {
            return;
        }
        // The texts are looked up at the release, not at registration, so they come from the data
        // as it is then.
        const GameData* data = GameData::getInstance();
        Globals::getInstance()->drawExitPopup(data->text("NOTICE"), data->text("EXIT_MESSAGE"));
    };
    director->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, &screen);
}

}  // namespace quibo
