/*
 * Builds a node with a dimming layer and a ring of eight squares that rotates without end. The
 * constructor prepares a touch listener that claims every touch, create adds the visuals, and
 * onEnter and onExit attach and detach the listener, so touches are blocked only while the node is
 * in a running scene graph.
 */
#include "busy_indicator.hpp"

#include <cmath>
#include <numbers>

#include "app/fixed_listener.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/core/director.hpp"
#include "kite/gfx/layer_color.hpp"

namespace quibo {

namespace {
constexpr int kDots = 8;
constexpr float kRingRadius = 90.0F;
constexpr float kDotSize = 36.0F;
constexpr double kTurnSeconds = 1.0;
}  // namespace

BusyIndicator::BusyIndicator() : listener_(kite::EventListenerTouchOneByOne::create()) {
    setName("busyIndicator");
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [](kite::Touch& /*touch*/) { return true; };
}

kite::Ptr<BusyIndicator> BusyIndicator::create() {
    auto indicator = kite::make<BusyIndicator>();
    // Added before the spinner so that the ring is drawn over the dimming.
    indicator->addChild(kite::LayerColor::create({0, 0, 0, 150}));
    indicator->drawSpinner();
    return indicator;
}

void BusyIndicator::drawSpinner() {
    const kite::Director* director = kite::Director::getInstance();
    // Without a director both values are zero and the ring ends up at the node's origin.
    const kite::Size visible = director != nullptr ? director->getVisibleSize() : kite::Size{};
    const kite::Vec2 origin = director != nullptr ? director->getVisibleOrigin() : kite::Vec2{};
    auto ring = kite::Node::create();
    ring->setName("spinner");
    ring->setPosition(origin.x + visible.width / 2.0F, origin.y + visible.height / 2.0F);
    for (int i = 0; i < kDots; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / kDots;
        auto dot = kite::LayerColor::create({255, 255, 255, 255}, kDotSize, kDotSize);
        // Dots are laid out around the ring's own origin, so rotating the ring makes them circle
        // it. Half a dot is subtracted to put its centre, not its corner, on the radius.
        dot->setPosition(static_cast<float>(std::cos(angle)) * kRingRadius - kDotSize / 2.0F,
                         static_cast<float>(std::sin(angle)) * kRingRadius - kDotSize / 2.0F);
        // A tail that fades behind the leading dot shows which way it turns.
        dot->setOpacity(static_cast<std::uint8_t>(255 - i * (200 / kDots)));
        ring->addChild(dot);
    }
    ring->runAction(kite::RepeatForever::create(kite::RotateBy::create(kTurnSeconds, 360.0F)));
    addChild(ring);
}

void BusyIndicator::onEnter() {
    Node::onEnter();
    attachFixedListener(listener_, kBusyIndicatorPriority);
}

void BusyIndicator::onExit() {
    detachFixedListener(listener_);
    Node::onExit();
}

}  // namespace quibo
