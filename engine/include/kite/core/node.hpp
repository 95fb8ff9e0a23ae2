#pragma once
// The scene-graph node: a transform, a colour, children ordered by z, and the hooks through
// which the engine runs its actions, schedules, touch listeners and drawing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kite/base/math.hpp"
#include "kite/base/ref.hpp"

namespace kite {

class Action;
class Renderer;

// Keys scheduled callbacks by name; the same key on the same target replaces the old one.
using ScheduleCallback = std::function<void(float dt)>;
inline constexpr unsigned kRepeatForever = 0xFFFFFFFEU;

class Node : public Ref {
  public:
    static constexpr int kInvalidTag = -1;

    Node();
    ~Node() override;

    static Ptr<Node> create() { return make<Node>(); }

    // --- Tree ---------------------------------------------------------------------------
    void addChild(const Ptr<Node>& child);
    void addChild(const Ptr<Node>& child, int localZOrder);
    void addChild(const Ptr<Node>& child, int localZOrder, int tag);
    void addChild(const Ptr<Node>& child, int localZOrder, std::string_view name);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(std::string_view name, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    // A removed node's actions, schedules and listeners stop when cleanup is true.
    void removeFromParent(bool cleanup = true);

    Node* getParent() const { return parent_; }
    // Children in drawing order (z, then arrival).
    const std::vector<Ptr<Node>>& getChildren();
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(std::string_view name) const;
    template <class T>
    T* getChildByName(std::string_view name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }
    // Depth-first search of the whole subtree (excluding this node).
    Node* findDescendantByName(std::string_view name) const;
    // Follows a path of direct-child names separated by '/', e.g. "panel/button_OK".
    Node* findByPath(std::string_view path) const;

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    void reorderChild(Node* child, int localZOrder);
    void sortAllChildren();

    // --- Identity -----------------------------------------------------------------------
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(std::string_view name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // --- Geometry -----------------------------------------------------------------------
    virtual void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
    void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    virtual void setAnchorPoint(Vec2 anchor);
    Vec2 getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const {
        return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    }
    // When set, the node's origin is at its anchor rather than its bottom-left corner
    // (scenes and layers ignore their anchor this way).
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    virtual void setContentSize(Size size);
    Size getContentSize() const { return contentSize_; }

    void setScale(float s) { setScale(s, s); }
    virtual void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, scaleY_); }
    void setScaleY(float sy) { setScale(scaleX_, sy); }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    // Flips mirror what the node itself draws, not its children.
    virtual void setFlippedX(bool flipped) { flipX_ = flipped; }
    virtual void setFlippedY(bool flipped) { flipY_ = flipped; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }

    // --- Colour ------------------------------------------------------------------------------
    // Opacity passes down to the children unless switched off, so a group fades as one.
    // Colour stays the node's own unless switched on: a layer's fill or a gauge's tint is how
    // that node looks, not a filter over whatever is later put on it. Nodes whose look is drawn
    // by child parts (buttons, texts, image views) switch it on for those parts.
    virtual void setOpacity(std::uint8_t opacity);
    std::uint8_t getOpacity() const { return opacity_; }
    std::uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }

    virtual void setColor(Color3B color);
    Color3B getColor() const { return color_; }
    Color3B getDisplayedColor() const { return displayedColor_; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // Recomputes displayed colour/opacity from the parent's; called by the tree.
    void updateDisplayedOpacity(std::uint8_t parentOpacity);
    void updateDisplayedColor(Color3B parentColor);

    // --- Transforms -----------------------------------------------------------------------
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    // Relative to the anchor point rather than the bottom-left corner.
    Vec2 convertToNodeSpaceAR(Vec2 worldPoint) const;
    Vec2 convertToWorldSpaceAR(Vec2 nodePoint) const;
    // Content rectangle in the parent's space.
    Rect getBoundingBox() const;

    // --- Life cycle -----------------------------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops this subtree's actions, schedules and listeners.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- Actions ----------------------------------------------------------------------------
    // Starts the action on this node; it runs while the node is running and not paused.
    Action* runAction(const Ptr<Action>& action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;
    std::size_t getNumberOfRunningActionsByTag(int tag) const;

    // --- Scheduling -------------------------------------------------------------------------
    // Per-frame update() with the frame time.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(float dt);
    // Calls every interval seconds; repeat counts the calls after the first (kRepeatForever).
    void schedule(ScheduleCallback callback, float interval, unsigned repeat, float delay,
                  std::string_view key);
    void schedule(ScheduleCallback callback, float interval, std::string_view key);
    void scheduleOnce(ScheduleCallback callback, float delay, std::string_view key);
    void unschedule(std::string_view key);
    bool isScheduled(std::string_view key) const;
    void unscheduleAllCallbacks();
    // Pauses this node's actions, schedules and listeners (not its children's).
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    // --- Drawing -----------------------------------------------------------------------------
    // Draws this subtree: children with z < 0, then this node, then the rest.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform);
    // Draws the node itself with its world transform; plain nodes draw nothing.
    virtual void draw(Renderer& renderer, const AffineTransform& transform);

    // Position in the order of the last drawn frame (later means on top); used to order
    // touch listeners by what is drawn above what.
    std::uint32_t getDrawOrder() const { return drawOrder_; }
    // Numbers this subtree in drawing order, starting at `counter`, without drawing.
    void assignDrawOrder(std::uint32_t& counter);

    // --- Engine-internal book-keeping ------------------------------------------------------
    // The running actions of this node; only the ActionManager changes the list.
    std::vector<Ptr<Action>>& actionList() { return actions_; }
    const std::vector<Ptr<Action>>& actionList() const { return actions_; }
    bool& registeredWithActionManager() { return inActionManager_; }

  protected:
    void setDrawOrder(std::uint32_t order) { drawOrder_ = order; }
    void markTransformDirty() { transformDirty_ = true; }
    // Hook for subclasses whose look depends on displayed colour/opacity.
    virtual void onDisplayedColorChanged() {}

  private:
    void insertChild(const Ptr<Node>& child, int localZOrder);
    void detachChild(std::size_t index, bool cleanup);
    void propagateColor();

    Node* parent_ = nullptr;
    std::vector<Ptr<Node>> children_;
    std::vector<Ptr<Action>> actions_;

    std::string name_;
    int tag_ = kInvalidTag;
    int localZ_ = 0;
    std::uint32_t arrival_ = 0;
    std::uint32_t nextArrival_ = 0;
    std::uint32_t drawOrder_ = 0;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1.0F;
    float scaleY_ = 1.0F;
    float rotation_ = 0.0F;

    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;

    Color3B color_;
    Color3B displayedColor_;
    std::uint8_t opacity_ = 255;
    std::uint8_t displayedOpacity_ = 255;

    bool cascadeOpacity_ = true;
    bool cascadeColor_ = false;
    bool visible_ = true;
    bool flipX_ = false;
    bool flipY_ = false;
    bool ignoreAnchor_ = false;
    bool running_ = false;
    bool paused_ = false;
    bool reorderDirty_ = false;
    bool inActionManager_ = false;
};

}  // namespace kite
