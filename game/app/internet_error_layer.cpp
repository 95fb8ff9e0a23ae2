/*
 * Puts a network warning over the running scene and ends the director when its button is clicked.
 * A caller goes through addToRunningScene, which reuses a warning that is already up or creates
 * one and fills it from a scene file. The layer's own touch listener is registered only between
 * onEnter and onExit.
 */
#include "app/internet_error_layer.hpp"

#include "app/fixed_listener.hpp"
#include "app/globals.hpp"
#include "app/node_text.hpp"
#include "data/game_data.hpp"
#include "kite/core/director.hpp"
#include "kite/scenes/scene_reader.hpp"

namespace quibo {

InternetErrorLayer::InternetErrorLayer() : globals_(Globals::getInstance()) {
    listener_ = kite::EventListenerTouchOneByOne::create();
    // The listener neither swallows nor accepts a touch, so it leaves touches to the other
    // listeners, among them the warning's button.
    listener_->setSwallowTouches(false);
    listener_->onTouchBegan = [](kite::Touch& /*touch*/) { return false; };
}

kite::Ptr<InternetErrorLayer> InternetErrorLayer::create() {
    auto layer = kite::make<InternetErrorLayer>();
    layer->drawWarning();
    return layer;
}

InternetErrorLayer* InternetErrorLayer::addToRunningScene() {
    kite::Director* director = kite::Director::getInstance();
    kite::Scene* scene = director != nullptr ? director->getRunningScene() : nullptr;
    // Callers must expect null here, when there is no scene to carry the warning.
    if (scene == nullptr) {
        return nullptr;
    }
    // One warning says it all: a second failure while it is up would only stack another
    // shade over the screen.
    for (const kite::Ptr<kite::Node>& child : scene->getChildren()) {
        if (auto* shown = dynamic_cast<InternetErrorLayer*>(child.get())) {
            return shown;
        }
    }
    kite::Ptr<InternetErrorLayer> layer = create();
    scene->addChild(layer, kInternetErrorZOrder);
    // The scene now owns the layer; the pointer is good only while the layer stays in the tree.
    return layer.get();
}

void InternetErrorLayer::drawWarning() {
    kite::Ptr<kite::Node> root = kite::SceneReader::load(kInternetErrorSceneFile);
    // If the file does not load, the layer stays empty but is still added to the scene, and it
    // counts as the shown warning next time.
    if (!root) {
        return;
    }
    // Centres the warning: a window size of 1200 x 2600 puts it at (600, 1300).
    root->setPosition(globals_->winSize.width / 2.0F, globals_->winSize.height / 2.0F);
    addChild(root);
    const GameData* data = GameData::getInstance();
    // Each part is optional: one that the scene file lacks is skipped and the others are still
    // filled in.
    if (kite::Node* title = findNode(root.get(), "textTitle")) {
        setNodeText(title, data->text("NOTICE"));
    }
    if (kite::Node* text = findNode(root.get(), "text")) {
        setNodeText(text, data->text("INTERNET_ERROR"));
    }
    if (kite::Widget* button = findWidget(root.get(), "button")) {
        setNodeText(button, data->text("OK"));
        button->addTouchEventListener([this](kite::Widget* sender, kite::TouchEventType type) {
            selectInternetError(sender, type);
        });
    }
}

// The listener is not tied to the node (fixed priority), so it follows the node's time in
// the scene by hand.
void InternetErrorLayer::onEnter() {
    Layer::onEnter();
    attachFixedListener(listener_, kInternetErrorPriority);
}

void InternetErrorLayer::onExit() {
    // Removed before the base class leaves the scene, the reverse of the order in onEnter.
    detachFixedListener(listener_);
    Layer::onExit();
}

void InternetErrorLayer::selectInternetError(kite::Widget* /*sender*/, kite::TouchEventType type) {
    // Ended comes only when the finger lifts inside the button, so sliding off it before letting
    // go keeps the game running.
    if (type != kite::TouchEventType::Ended) {
        return;
    }
    if (kite::Director* director = kite::Director::getInstance()) {
        director->end();
    }
}

}  // namespace quibo
