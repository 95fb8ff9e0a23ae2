/*
 * Implements a scene-graph node: a tree of children, a cached local transform, inherited opacity
 * and colour, life-cycle hooks and drawing. A parent owns its children through Ptr, while the link
 * back to the parent is a plain pointer cleared on detaching. Changes to order or geometry just
 * set a dirty flag, and the sort or matrix is redone when next needed. Entering and leaving the
 * running scene resume and pause the node's scheduling, while cleanup() ends it for good. Actions,
 * timers and listeners live in the Director's services, and these calls do little or nothing when
 * there is no Director.
 */
#include "kite/core/node.hpp"

#include <algorithm>

#include "kite/core/action.hpp"
#include "kite/core/director.hpp"
#include "kite/core/event.hpp"
#include "kite/core/scheduler.hpp"

namespace kite {
namespace {

// Multiplies two values on a 0 to 255 scale and rounds to nearest: 128 and 128 give (16384 + 127)
// / 255 = 64. Either operand at 255 returns the other unchanged, which makes 255 the neutral value
// for nodes without a cascading parent.
std::uint8_t multiplyOpacity(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>((static_cast<unsigned>(a) * b + 127U) / 255U);
}

Color3B multiplyColor(Color3B a, Color3B b) {
    return {multiplyOpacity(a.r, b.r), multiplyOpacity(a.g, b.g), multiplyOpacity(a.b, b.b)};
}

// Lower z draws first; among equals the earlier arrival draws first and so lies beneath.
bool drawsBefore(const Ptr<Node>& a, const Ptr<Node>& b, std::uint32_t arrivalA,
                 std::uint32_t arrivalB) {
    if (a->getLocalZOrder() != b->getLocalZOrder()) {
        return a->getLocalZOrder() < b->getLocalZOrder();
    }
    return arrivalA < arrivalB;
}

}  // namespace

Node::Node() = default;

Node::~Node() {
    // Children outlive nothing of ours: detach them so they never see a dead parent.
    for (auto& child : children_) {
        child->parent_ = nullptr;
    }
    if (Director* director = Director::getInstance()) {
        // Scheduled callbacks hold a plain pointer to this node, as scheduleUpdate() shows, so
        // they must go before the object does.
        director->getScheduler().unscheduleAllForTarget(this);
        director->getEventDispatcher().removeEventListenersForNode(this);
    }
}

// --- Tree -----------------------------------------------------------------------------------

void Node::addChild(const Ptr<Node>& child) {
    // Keeps the z order the child already has, such as one set while it had no parent.
    addChild(child, child ? child->localZ_ : 0);
}

void Node::addChild(const Ptr<Node>& child, int localZOrder) {
    insertChild(child, localZOrder);
}

void Node::addChild(const Ptr<Node>& child, int localZOrder, int tag) {
    if (child) {
        // Set before inserting, because a running parent calls the child's onEnter() straight away
        // and that hook may read the tag.
        child->tag_ = tag;
    }
    insertChild(child, localZOrder);
}

void Node::addChild(const Ptr<Node>& child, int localZOrder, std::string_view name) {
    if (child) {
        child->name_ = name;
    }
    insertChild(child, localZOrder);
}

// Silently ignores a null child, a child that already has a parent, and the node itself. Moving a
// child to another parent therefore needs removeFromParent() first.
void Node::insertChild(const Ptr<Node>& child, int localZOrder) {
    if (!child || child->parent_ != nullptr || child.get() == this) {
        return;
    }
    child->parent_ = this;
    child->localZ_ = localZOrder;
    child->arrival_ = nextArrival_++;
    children_.push_back(child);
    reorderDirty_ = true;
    // Inherited opacity and colour are worked out before onEnter(), so the hook sees the values
    // the child will be drawn with.
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::WHITE);
    // A parent that is not running leaves this to its own onEnter(), which passes the call on to
    // its children.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// The index must be valid. The hooks and cleanup run while parent_ is still set, so they can still
// reach the parent. Without cleanup the child keeps its timers and listeners, suspended by
// onExit(), and can be added again later.
void Node::detachChild(std::size_t index, bool cleanupChild) {
    // Keep the child alive until it has been told everything.
    Ptr<Node> child = children_[index];
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanupChild) {
        child->cleanup();
    }
    child->parent_ = nullptr;
    // The hooks above may have changed the list; find the child again.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) {
        children_.erase(it);
    }
}

void Node::removeChild(Node* child, bool cleanupChild) {
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) {
            detachChild(i, cleanupChild);
            // Stops here because detaching has changed the list being walked.
            return;
        }
    }
}

void Node::removeChildByTag(int tag, bool cleanupChild) {
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanupChild);
    }
}

void Node::removeChildByName(std::string_view name, bool cleanupChild) {
    if (Node* child = getChildByName(name)) {
        removeChild(child, cleanupChild);
    }
}

void Node::removeAllChildren(bool cleanupChildren) {
    std::vector<Ptr<Node>> old;
    // The list is emptied before any hook runs. A child that a hook adds goes into the new list
    // and stays, and a removal made by a hook cannot disturb this loop.
    old.swap(children_);
    for (auto& child : old) {
        if (running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanupChildren) {
            child->cleanup();
        }
        child->parent_ = nullptr;
    }
}

void Node::removeFromParent(bool cleanupSelf) {
    if (parent_ != nullptr) {
        // The parent may hold the last reference, so this object can be gone when the call
        // returns; use no member after it.
        parent_->removeChild(this, cleanupSelf);
    }
}

// Not const, as it may sort first. The reference is to the live list, so adding or removing
// children while walking it invalidates the iterators.
const std::vector<Ptr<Node>>& Node::getChildren() {
    sortAllChildren();
    return children_;
}

void Node::sortAllChildren() {
    if (!reorderDirty_) {
        return;
    }
    std::stable_sort(children_.begin(), children_.end(),
                     [](const Ptr<Node>& a, const Ptr<Node>& b) {
                         return drawsBefore(a, b, a->arrival_, b->arrival_);
                     });
    reorderDirty_ = false;
}

// With duplicate tags the first in the list wins, and that may change after a sort, since this
// search does not sort first.
Node* Node::getChildByTag(int tag) const {
    for (const auto& child : children_) {
        if (child->tag_ == tag) {
            return child.get();
        }
    }
    return nullptr;
}

Node* Node::getChildByName(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->name_ == name) {
            return child.get();
        }
    }
    return nullptr;
}

// Direct children are tried before anything deeper. After that each child's whole subtree is
// searched in turn, so a deep match under the first child beats a shallower one under the second.
Node* Node::findDescendantByName(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->name_ == name) {
            return child.get();
        }
    }
    for (const auto& child : children_) {
        if (Node* found = child->findDescendantByName(name)) {
            return found;
        }
    }
    return nullptr;
}

// Follows names separated by slashes: "hud/score" finds the child "hud", then its child "score".
// An empty path gives this node, and a missing name gives null.
Node* Node::findByPath(std::string_view path) const {
    const Node* node = this;
    while (!path.empty() && node != nullptr) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        // Empty parts are skipped, so "a//b" equals "a/b" and a leading slash does not jump to the
        // root.
        node = part.empty() ? node : node->getChildByName(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(node);
}

void Node::setLocalZOrder(int z) {
    if (parent_ != nullptr) {
        parent_->reorderChild(this, z);
    } else {
        // Without a parent there is nothing to reorder; the value waits for addChild().
        localZ_ = z;
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (child == nullptr || child->parent_ != this) {
        return;
    }
    child->localZ_ = localZOrder;
    // A reordered child counts as the latest arrival among its equals.
    child->arrival_ = nextArrival_++;
    reorderDirty_ = true;
}

// --- Geometry -------------------------------------------------------------------------------

void Node::setPosition(Vec2 p) {
    // Just this node's matrix needs marking. It is relative to the parent, and world transforms
    // are multiplied together on request, so descendants hold nothing stale.
    position_ = p;
    transformDirty_ = true;
}

void Node::setAnchorPoint(Vec2 anchor) {
    anchor_ = anchor;
    transformDirty_ = true;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    transformDirty_ = true;
}

void Node::setContentSize(Size size) {
    contentSize_ = size;
    transformDirty_ = true;
}

void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    transformDirty_ = true;
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    transformDirty_ = true;
}

// --- Colour ---------------------------------------------------------------------------------

void Node::setOpacity(std::uint8_t opacity) {
    opacity_ = opacity;
    // A parent that does not cascade counts as fully opaque here.
    const std::uint8_t parentOpacity =
        (parent_ != nullptr && parent_->cascadeOpacity_) ? parent_->displayedOpacity_ : 255;
    updateDisplayedOpacity(parentOpacity);
}

// Recomputes the node, then passes its result down. At 128 under a parent shown at 128 it is
// displayed at 64, and with cascading on its children multiply by that 64. With cascading off they
// get 255, which shields the whole subtree.
void Node::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    displayedOpacity_ = multiplyOpacity(opacity_, parentOpacity);
    onDisplayedColorChanged();
    const std::uint8_t forChildren = cascadeOpacity_ ? displayedOpacity_ : 255;
    for (auto& child : children_) {
        child->updateDisplayedOpacity(forChildren);
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    cascadeOpacity_ = enabled;
    // The node's own displayed value does not depend on this switch, so just the children are
    // updated.
    const std::uint8_t forChildren = cascadeOpacity_ ? displayedOpacity_ : 255;
    for (auto& child : children_) {
        child->updateDisplayedOpacity(forChildren);
    }
}

void Node::setColor(Color3B color) {
    color_ = color;
    // White is the neutral colour, as 255 is for opacity: multiplying by it changes no channel.
    const Color3B parentColor =
        (parent_ != nullptr && parent_->cascadeColor_) ? parent_->displayedColor_ : Color3B::WHITE;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(Color3B parentColor) {
    displayedColor_ = multiplyColor(color_, parentColor);
    onDisplayedColorChanged();
    const Color3B forChildren = cascadeColor_ ? displayedColor_ : Color3B::WHITE;
    for (auto& child : children_) {
        child->updateDisplayedColor(forChildren);
    }
}

void Node::setCascadeColorEnabled(bool enabled) {
    cascadeColor_ = enabled;
    const Color3B forChildren = cascadeColor_ ? displayedColor_ : Color3B::WHITE;
    for (auto& child : children_) {
        child->updateDisplayedColor(forChildren);
    }
}

// --- Transforms -------------------------------------------------------------------------------

const AffineTransform& Node::getNodeToParentTransform() const {
    if (transformDirty_) {
        const Vec2 anchorPx = getAnchorPointInPoints();
        float x = position_.x;
        float y = position_.y;
        // Shifting by the anchor cancels its offset, so an unscaled, unrotated node has its origin
        // at the position. Scaling and rotation still turn around the anchor.
        if (ignoreAnchor_) {
            x += anchorPx.x;
            y += anchorPx.y;
        }
        // Clockwise degrees in a y-up space.
        const float radians = -degreesToRadians(rotation_);
        const float cosR = std::cos(radians);
        const float sinR = std::sin(radians);
        AffineTransform t;
        // Scale is applied first, then rotation. At 90 degrees and scale 1 this gives a = 0, b =
        // -1, c = 1, d = 0, which takes (1, 0) to (0, -1), a clockwise turn.
        t.a = cosR * scaleX_;
        t.b = sinR * scaleX_;
        t.c = -sinR * scaleY_;
        t.d = cosR * scaleY_;
        // Translate so that the anchor lands on the position.
        t.tx = x - (t.a * anchorPx.x + t.c * anchorPx.y);
        t.ty = y - (t.b * anchorPx.x + t.d * anchorPx.y);
        transform_ = t;
        transformDirty_ = false;
    }
    return transform_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p != nullptr; p = p->parent_) {
        // The ancestor goes on the left so that its transform applies after the ones below it, the
        // same order visit() uses.
        t = p->getNodeToParentTransform() * t;
    }
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    // Nothing is cached here: each call walks up to the root and inverts the result, so reuse the
    // matrix when converting many points.
    return getNodeToWorldTransform().inverted();
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

// Measures from the anchor instead of the node's origin: with an anchor at (50, 50), the
// node-space point (60, 50) comes back as (10, 0).
Vec2 Node::convertToNodeSpaceAR(Vec2 worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(Vec2 nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

// The box is in the parent's space and covers this node's content rectangle, not its children.
Rect Node::getBoundingBox() const {
    return transformRect(Rect{0, 0, contentSize_.width, contentSize_.height},
                         getNodeToParentTransform());
}

// --- Life cycle -------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children enter, so a child added by a hook is entered by insertChild(). It is
    // not in the snapshot below, so it is not entered twice.
    running_ = true;
    // Iterate over a copy: hooks may add or remove children.
    const std::vector<Ptr<Node>> snapshot = children_;
    for (const auto& child : snapshot) {
        // A hook may have detached this child since the copy was made; the copy keeps it alive,
        // but it no longer belongs here.
        if (child->parent_ == this) {
            child->onEnter();
        }
    }
    // A node paused with pause() stays paused when it enters, until resume() is called on it.
    if (!paused_) {
        resume();
    }
}

void Node::onEnterTransitionDidFinish() {
    const std::vector<Ptr<Node>> snapshot = children_;
    for (const auto& child : snapshot) {
        if (child->parent_ == this) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::onExitTransitionDidStart() {
    const std::vector<Ptr<Node>> snapshot = children_;
    for (const auto& child : snapshot) {
        if (child->parent_ == this) {
            child->onExitTransitionDidStart();
        }
    }
}

void Node::onExit() {
    // Leaving the running scene suspends, not cancels: the node may come back.
    if (Director* director = Director::getInstance()) {
        // Pauses the scheduler without touching paused_, so onEnter() can tell this suspension
        // from an explicit pause and undo it.
        director->getScheduler().pauseTarget(this);
    }
    running_ = false;
    const std::vector<Ptr<Node>> snapshot = children_;
    for (const auto& child : snapshot) {
        if (child->parent_ == this) {
            child->onExit();
        }
    }
}

// Ends for the whole subtree what onExit() just suspends: actions, timers and listeners are
// removed and do not come back when the node is added again.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    if (Director* director = Director::getInstance()) {
        director->getEventDispatcher().removeEventListenersForNode(this);
    }
    const std::vector<Ptr<Node>> snapshot = children_;
    for (const auto& child : snapshot) {
        child->cleanup();
    }
}

// --- Actions ----------------------------------------------------------------------------------

Action* Node::runAction(const Ptr<Action>& action) {
    // A null action is ignored. The returned pointer does not keep the action alive, so holding on
    // to it needs a Ptr.
    if (!action) {
        return nullptr;
    }
    if (Director* director = Director::getInstance()) {
        director->getActionManager().addAction(action, this);
    }
    return action.get();
}

void Node::stopAllActions() {
    if (Director* director = Director::getInstance()) {
        director->getActionManager().removeAllActionsFromTarget(this);
    }
}

void Node::stopAction(Action* action) {
    if (Director* director = Director::getInstance()) {
        director->getActionManager().removeAction(action);
    }
}

void Node::stopActionByTag(int tag) {
    if (Director* director = Director::getInstance()) {
        director->getActionManager().removeActionByTag(tag, this);
    }
}

void Node::stopAllActionsByTag(int tag) {
    if (Director* director = Director::getInstance()) {
        director->getActionManager().removeAllActionsByTag(tag, this);
    }
}

Action* Node::getActionByTag(int tag) const {
    Director* director = Director::getInstance();
    return director != nullptr ? director->getActionManager().getActionByTag(tag, this) : nullptr;
}

std::size_t Node::getNumberOfRunningActions() const {
    Director* director = Director::getInstance();
    return director != nullptr ? director->getActionManager().getNumberOfRunningActions(this) : 0;
}

std::size_t Node::getNumberOfRunningActionsByTag(int tag) const {
    Director* director = Director::getInstance();
    return director != nullptr
               ? director->getActionManager().getNumberOfRunningActionsByTag(this, tag)
               : 0;
}

// --- Scheduling -------------------------------------------------------------------------------

void Node::scheduleUpdate(int priority) {
    if (Director* director = Director::getInstance()) {
        // The callback captures a plain `this`, so the entry must not outlive the node; cleanup()
        // and the destructor both remove it.
        director->getScheduler().scheduleUpdate(this, priority, [this](float dt) { update(dt); });
        // A node outside the running scene must not tick yet. onEnter() or resume() starts it
        // later.
        if (!running_ || paused_) {
            director->getScheduler().pauseTarget(this);
        }
    }
}

void Node::unscheduleUpdate() {
    if (Director* director = Director::getInstance()) {
        director->getScheduler().unscheduleUpdate(this);
    }
}

// Does nothing by default, and scheduleUpdate() has to be called before it runs on its own.
void Node::update(float /*dt*/) {}

void Node::schedule(ScheduleCallback callback, float interval, unsigned repeat, float delay,
                    std::string_view key) {
    if (Director* director = Director::getInstance()) {
        // The paused state is handed over with the timer, so one set up before the node enters
        // waits for onEnter().
        director->getScheduler().schedule(std::move(callback), this, interval, repeat, delay,
                                          !running_ || paused_, key);
    }
}

void Node::schedule(ScheduleCallback callback, float interval, std::string_view key) {
    schedule(std::move(callback), interval, kRepeatForever, 0.0F, key);
}

void Node::scheduleOnce(ScheduleCallback callback, float delay, std::string_view key) {
    // A repeat count of 0 asks for no further runs, so the delay alone decides when the callback
    // fires.
    schedule(std::move(callback), 0.0F, 0, delay, key);
}

void Node::unschedule(std::string_view key) {
    if (Director* director = Director::getInstance()) {
        director->getScheduler().unschedule(key, this);
    }
}

bool Node::isScheduled(std::string_view key) const {
    Director* director = Director::getInstance();
    return director != nullptr && director->getScheduler().isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    if (Director* director = Director::getInstance()) {
        director->getScheduler().unscheduleAllForTarget(this);
    }
}

void Node::pause() {
    // The flag also makes the event dispatcher pass over listeners tied to this node. Children are
    // not paused with it.
    paused_ = true;
    if (Director* director = Director::getInstance()) {
        director->getScheduler().pauseTarget(this);
    }
}

void Node::resume() {
    paused_ = false;
    // Outside the running scene just the flag is cleared, and onEnter() does the actual resuming
    // later.
    if (running_) {
        if (Director* director = Director::getInstance()) {
            director->getScheduler().resumeTarget(this);
        }
    }
}

// --- Drawing ----------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    // Hiding a node hides its whole subtree, because the children are reached from here alone.
    if (!visible_) {
        return;
    }
    const AffineTransform world = parentTransform * getNodeToParentTransform();
    // The loops below split the list at the first z that is not negative, which works on a sorted
    // list alone.
    sortAllChildren();
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i) {
        children_[i]->visit(renderer, world);
    }
    // Children with negative z are already drawn and lie behind; with z of -1, 0 and 2, the node
    // draws after the first and before the other two.
    draw(renderer, world);
    for (; i < children_.size(); ++i) {
        children_[i]->visit(renderer, world);
    }
}

void Node::draw(Renderer& /*renderer*/, const AffineTransform& /*transform*/) {}

// Must walk in the same order as visit(), so that the node seen on top gets touches first. With
// children at z -1 and 0 and a counter starting at 0, they get 0 and 2 and this node gets 1. The
// counter is shared through the whole walk, so numbers do not repeat within it.
void Node::assignDrawOrder(std::uint32_t& counter) {
    sortAllChildren();
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i) {
        children_[i]->assignDrawOrder(counter);
    }
    drawOrder_ = counter++;
    for (; i < children_.size(); ++i) {
        children_[i]->assignDrawOrder(counter);
    }
}

}  // namespace kite
