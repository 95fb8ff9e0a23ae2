#pragma once
// Input and custom events: touch listeners (single touch), key listeners and named custom
// events, all dispatched on the main thread by the EventDispatcher.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kite/base/math.hpp"
#include "kite/base/ref.hpp"

namespace kite {

class Node;

// One finger (or the mouse) in design coordinates (y up).
class Touch {
  public:
    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

    void begin(int id, Vec2 p) {
        id_ = id;
        start_ = previous_ = location_ = p;
    }
    void moveTo(Vec2 p) {
        previous_ = location_;
        location_ = p;
    }

  private:
    int id_ = 0;
    Vec2 location_;
    Vec2 previous_;
    Vec2 start_;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

enum class KeyCode {
    Unknown,
    Back,  // Escape on the desktop, the back button on phones
    Enter,
    Space,
    Backspace,
    Left,
    Right,
    Up,
    Down,
    Tab,
};

class EventListener : public Ref {
  public:
    enum class Kind { Touch, Keyboard, Custom };
    Kind kind() const { return kind_; }

    // Disabled listeners receive nothing but keep their place.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Engine book-keeping.
    bool isRegistered() const { return registered_; }
    void setRegistered(bool r) { registered_ = r; }
    Node* getAssociatedNode() const { return node_; }
    void setAssociatedNode(Node* n) { node_ = n; }
    int getFixedPriority() const { return fixedPriority_; }
    void setFixedPriority(int p) { fixedPriority_ = p; }
    std::uint64_t getSerial() const { return serial_; }
    void setSerial(std::uint64_t s) { serial_ = s; }

  protected:
    explicit EventListener(Kind kind) : kind_(kind) {}

  private:
    Kind kind_;
    Node* node_ = nullptr;  // not owned; the node removes its listeners when it goes
    int fixedPriority_ = 0;
    std::uint64_t serial_ = 0;
    bool enabled_ = true;
    bool registered_ = false;
};

class EventListenerTouchOneByOne : public EventListener {
  public:
    EventListenerTouchOneByOne() : EventListener(Kind::Touch) {}
    static Ptr<EventListenerTouchOneByOne> create() { return make<EventListenerTouchOneByOne>(); }

    // Returning true claims the touch: moved, ended and cancelled then come to this
    // listener only.
    std::function<bool(Touch&)> onTouchBegan;
    std::function<void(Touch&)> onTouchMoved;
    std::function<void(Touch&)> onTouchEnded;
    std::function<void(Touch&)> onTouchCancelled;

    // A claimed touch does not reach the listeners below this one.
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

  private:
    bool swallow_ = false;
};

class EventListenerKeyboard : public EventListener {
  public:
    EventListenerKeyboard() : EventListener(Kind::Keyboard) {}
    static Ptr<EventListenerKeyboard> create() { return make<EventListenerKeyboard>(); }
    std::function<void(KeyCode)> onKeyPressed;
    std::function<void(KeyCode)> onKeyReleased;
};

class EventCustom {
  public:
    EventCustom(std::string_view name, void* userData) : name_(name), userData_(userData) {}
    const std::string& getEventName() const { return name_; }
    void* getUserData() const { return userData_; }

  private:
    std::string name_;
    void* userData_;
};

class EventListenerCustom : public EventListener {
  public:
    EventListenerCustom(std::string_view name, std::function<void(EventCustom&)> callback)
        : EventListener(Kind::Custom), name_(name), callback_(std::move(callback)) {}
    const std::string& getEventName() const { return name_; }
    void invoke(EventCustom& e) const {
        if (callback_) {
            callback_(e);
        }
    }

  private:
    std::string name_;
    std::function<void(EventCustom&)> callback_;
};

// Order of touch and key delivery: fixed priorities below 0 (lowest first), then
// listeners attached to nodes (the node drawn on top first), then fixed priorities above 0.
class EventDispatcher {
  public:
    EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    ~EventDispatcher();

    // The listener lives as long as the node is in a running scene; it is removed with the
    // node's cleanup. Touches and keys reach it only while the node runs and is not paused.
    void addEventListenerWithSceneGraphPriority(const Ptr<EventListener>& listener, Node* node);
    // Fixed priority must not be 0.
    void addEventListenerWithFixedPriority(const Ptr<EventListener>& listener, int priority);
    Ptr<EventListenerCustom> addCustomEventListener(std::string_view name,
                                                    std::function<void(EventCustom&)> callback);

    // Safe to call from inside a dispatch, also for the listener being called.
    void removeEventListener(EventListener* listener);
    void removeCustomEventListeners(std::string_view name);
    void removeEventListenersForNode(Node* node, bool recursive = false);
    void removeAllEventListeners();

    // Scene-graph listeners are ordered by the draw order of their nodes; before each touch
    // the dispatcher asks this root (the running scene) to renumber its subtree.
    void setSceneRootProvider(std::function<Node*()> provider);

    // While disabled, touches and keys are not dispatched. Custom events still are: they are
    // not input but notices (a server reply, an updater's progress) that someone waits for,
    // and a scene fade or a busy screen turns the switch off while they are on their way.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Entry points used by the view and the test driver.
    void dispatchTouch(TouchPhase phase, Touch& touch);
    void dispatchKey(KeyCode code, bool pressed);
    void dispatchCustomEvent(std::string_view name, void* userData = nullptr);

    std::size_t listenerCount() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool enabled_ = true;
};

}  // namespace kite
