/*
 * Registers listeners in separate lists for touch, keyboard and custom events and delivers events
 * to them, even while handlers add or remove listeners or dispatch again. A touch or key event
 * renumbers the scene's draw order, copies the live listeners into a sorted snapshot, and rechecks
 * each one just before calling it. Listeners that accept the start of a touch are remembered as
 * claims, and the later phases of that touch go to them alone. Removal just marks an entry while a
 * dispatch runs; the outermost dispatch erases marked entries when it ends.
 */
#include <algorithm>
#include <utility>

#include "kite/base/log.hpp"
#include "kite/core/event.hpp"
#include "kite/core/node.hpp"

namespace kite {
namespace {

// A listener stays in its list until no dispatch runs, so the raw pointers a running dispatch
// iterates over never dangle; `removed` hides it from every dispatch from then on.
struct Entry {
    Ptr<EventListener> listener;
    // Kept per entry, not per listener: a listener removed and added again during a dispatch has
    // two entries until the purge, and just the new one counts.
    bool removed = false;
};

// Ties a touch to a listener whose onTouchBegan returned true. The pointer does not own the
// listener, so purgeIfIdle() drops the claim before the entry goes.
struct Claim {
    int touchId = 0;
    EventListener* listener = nullptr;
};

// A listener without a node has nothing to pause it. Otherwise the node must be running and not
// paused, so nodes outside the running scene receive nothing.
bool nodeAcceptsInput(const EventListener& listener) {
    const Node* node = listener.getAssociatedNode();
    return node == nullptr || (node->isRunning() && !node->isPaused());
}

bool live(const EventListener* listener) {
    return listener->isRegistered() && listener->isEnabled();
}

// Fixed priorities below 0, then nodes drawn on top first, then fixed priorities above 0;
// arrival breaks ties so the order never depends on the sort.
bool deliveredBefore(const EventListener* a, const EventListener* b) {
    // For example, priorities -5 and -1 come first, then nodes with draw orders 9 and 3, then
    // priorities 1 and 2.
    const auto band = [](const EventListener* l) {
        if (l->getAssociatedNode() != nullptr) {
            return 1;
        }
        return l->getFixedPriority() < 0 ? 0 : 2;
    };
    const int bandA = band(a);
    const int bandB = band(b);
    if (bandA != bandB) {
        return bandA < bandB;
    }
    if (bandA == 1) {
        // A higher number was drawn later and so lies on top, which is why this comparison is
        // reversed.
        const auto orderA = a->getAssociatedNode()->getDrawOrder();
        const auto orderB = b->getAssociatedNode()->getDrawOrder();
        if (orderA != orderB) {
            return orderA > orderB;
        }
    } else if (a->getFixedPriority() != b->getFixedPriority()) {
        return a->getFixedPriority() < b->getFixedPriority();
    }
    return a->getSerial() < b->getSerial();
}

}  // namespace

struct EventDispatcher::Impl {
    std::vector<Entry> touch;
    std::vector<Entry> keyboard;
    std::vector<Entry> custom;
    std::vector<Claim> claims;
    // One snapshot buffer per nesting level (a handler may dispatch again); kept between
    // dispatches so steady-state delivery does not allocate.
    std::vector<std::unique_ptr<std::vector<EventListener*>>> buffers;
    std::function<Node*()> rootProvider;
    std::uint64_t nextSerial = 1;
    int depth = 0;
    bool purgePending = false;

    std::vector<Entry>& listFor(EventListener::Kind kind) {
        switch (kind) {
            case EventListener::Kind::Touch:
                return touch;
            case EventListener::Kind::Keyboard:
                return keyboard;
            case EventListener::Kind::Custom:
                break;
        }
        return custom;
    }

    void add(const Ptr<EventListener>& listener) {
        // Serials grow with each add, so a listener that is removed and added again moves behind
        // its equals.
        listener->setSerial(nextSerial++);
        listener->setRegistered(true);
        // Sorting by kind here is what allows the handlers below to static_cast a list's listeners
        // to the matching type.
        listFor(listener->kind()).push_back(Entry{listener});
    }

    void markRemoved(Entry& entry) {
        if (entry.removed) {
            return;
        }
        entry.removed = true;
        entry.listener->setRegistered(false);
        // Drops the node pointer at once, since a node's destructor also removes its listeners and
        // the entry may outlive that node until the purge.
        entry.listener->setAssociatedNode(nullptr);
        purgePending = true;
    }

    template <class Pred>
    void removeWhere(Pred pred) {
        for (auto* list : {&touch, &keyboard, &custom}) {
            for (Entry& entry : *list) {
                if (!entry.removed && pred(*entry.listener)) {
                    markRemoved(entry);
                }
            }
        }
        // Purging waits until the loops are done, because erasing would invalidate the list being
        // walked.
        purgeIfIdle();
    }

    void purgeIfIdle() {
        if (depth > 0 || !purgePending) {
            return;
        }
        // Cleared before anything is freed: a removal set off by the releases below sets it again
        // and gets a purge of its own.
        purgePending = false;
        // Claims first: erasing the entries may free the listeners they point at.
        std::erase_if(claims, [](const Claim& c) { return !c.listener->isRegistered(); });
        // A freed listener may free what its handlers hold, down to nodes that remove more
        // listeners; that must find the lists whole, so the last references go only after.
        std::vector<Ptr<EventListener>> released;
        for (auto* list : {&touch, &keyboard, &custom}) {
            for (Entry& entry : *list) {
                if (entry.removed) {
                    released.push_back(std::move(entry.listener));
                }
            }
            std::erase_if(*list, [](const Entry& e) { return e.removed; });
        }
    }

    // Call this before Scope raises the depth. The outermost dispatch then uses buffer 0 and a
    // dispatch made by one of its handlers uses buffer 1, leaving the outer snapshot untouched.
    // The vectors sit behind unique_ptr, so adding a level does not move one that an outer
    // dispatch still refers to.
    std::vector<EventListener*>& buffer() {
        const auto level = static_cast<std::size_t>(depth);
        while (buffers.size() <= level) {
            buffers.push_back(std::make_unique<std::vector<EventListener*>>());
        }
        auto& out = *buffers[level];
        out.clear();
        return out;
    }

    // Without a provider or a root, nodes keep the numbers they were last given.
    void renumberDrawOrder() const {
        Node* root = rootProvider ? rootProvider() : nullptr;
        if (root != nullptr) {
            std::uint32_t counter = 0;
            root->assignDrawOrder(counter);
        }
    }

    // Live listeners of a list in delivery order; taken before the first call, so listeners
    // added meanwhile wait for the next event.
    std::vector<EventListener*>& snapshot(const std::vector<Entry>& list) {
        auto& out = buffer();
        for (const Entry& entry : list) {
            if (!entry.removed) {
                out.push_back(entry.listener.get());
            }
        }
        std::sort(out.begin(), out.end(), deliveredBefore);
        return out;
    }

    // Counts nesting so removals made by handlers wait until every dispatch has returned.
    class Scope {
      public:
        explicit Scope(Impl& impl) : impl_(impl) { ++impl_.depth; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() {
            // The depth must drop first, as purgeIfIdle() does nothing above 0. Being a
            // destructor, this also runs after a break or an exception.
            --impl_.depth;
            impl_.purgeIfIdle();
        }

      private:
        Impl& impl_;
    };

    void touchBegan(Touch& touch);
    void touchFollowUp(TouchPhase phase, Touch& touch);
    void key(KeyCode code, bool pressed);
    void customEvent(std::string_view name, void* userData);
};

namespace {
bool accepts(const EventListener* listener) {
    // Registration is checked first: a removed listener has lost its node, and nodeAcceptsInput()
    // alone would let it through.
    return live(listener) && nodeAcceptsInput(*listener);
}
}  // namespace

void EventDispatcher::Impl::touchBegan(Touch& t) {
    // A touch that began again without ending leaves its old claims behind.
    std::erase_if(claims, [&](const Claim& c) { return c.touchId == t.getId(); });
    // Must come before the snapshot, whose sort reads these numbers.
    renumberDrawOrder();
    auto& order = snapshot(touch);
    const Scope scope(*this);
    for (EventListener* listener : order) {
        // Checked again for each listener, because an earlier handler may have removed or disabled
        // it or paused its node.
        if (!accepts(listener)) {
            continue;
        }
        auto* one = static_cast<EventListenerTouchOneByOne*>(listener);
        // A listener without onTouchBegan cannot claim a touch and so gets none of its later
        // phases.
        if (!one->onTouchBegan || !one->onTouchBegan(t)) {
            continue;
        }
        if (!listener->isRegistered()) {
            continue;  // removed itself while claiming
        }
        claims.push_back(Claim{t.getId(), listener});
        // Swallowing takes effect on a claim alone. If A claims without swallowing and B claims
        // and swallows, C below them hears nothing of this touch, not even its end.
        if (one->isSwallowTouches()) {
            break;
        }
    }
}

// Claims are followed in the order they were made, so draw order is not needed here.
void EventDispatcher::Impl::touchFollowUp(TouchPhase phase, Touch& t) {
    auto& claimants = buffer();
    for (const Claim& claim : claims) {
        if (claim.touchId == t.getId()) {
            claimants.push_back(claim.listener);
        }
    }
    const bool finished = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
    // Dropped before the handlers run, so a handler that starts a new touch with the same id keeps
    // the claims made by it.
    if (finished) {
        std::erase_if(claims, [&](const Claim& c) { return c.touchId == t.getId(); });
    }
    const Scope scope(*this);
    for (EventListener* listener : claimants) {
        // A claimant that is paused or disabled misses this phase. Its claim outlasts a move, so
        // it hears later phases if it accepts input again by then.
        if (!accepts(listener)) {
            continue;
        }
        auto* one = static_cast<EventListenerTouchOneByOne*>(listener);
        const auto& handler = phase == TouchPhase::Moved   ? one->onTouchMoved
                              : phase == TouchPhase::Ended ? one->onTouchEnded
                                                           : one->onTouchCancelled;
        if (handler) {
            handler(t);
        }
    }
}

void EventDispatcher::Impl::key(KeyCode code, bool pressed) {
    renumberDrawOrder();
    auto& order = snapshot(keyboard);
    const Scope scope(*this);
    // Keys are not swallowed: each accepting listener gets the event.
    for (EventListener* listener : order) {
        if (!accepts(listener)) {
            continue;
        }
        auto* keys = static_cast<EventListenerKeyboard*>(listener);
        const auto& handler = pressed ? keys->onKeyPressed : keys->onKeyReleased;
        if (handler) {
            handler(code);
        }
    }
}

// Delivery follows the order of the list, which is the order of adding; priorities and draw order
// play no part.
void EventDispatcher::Impl::customEvent(std::string_view name, void* userData) {
    auto& order = buffer();
    for (const Entry& entry : custom) {
        const auto* listener = static_cast<const EventListenerCustom*>(entry.listener.get());
        if (!entry.removed && listener->getEventName() == name) {
            order.push_back(entry.listener.get());
        }
    }
    if (order.empty()) {
        return;
    }
    // One event object is shared by the listeners of this dispatch.
    EventCustom event(name, userData);
    const Scope scope(*this);
    for (EventListener* listener : order) {
        if (accepts(listener)) {
            static_cast<const EventListenerCustom*>(listener)->invoke(event);
        }
    }
}

// --- Public API ---------------------------------------------------------------------------

EventDispatcher::EventDispatcher() : impl_(std::make_unique<Impl>()) {
    impl_->claims.reserve(8);
}

EventDispatcher::~EventDispatcher() {
    // Listeners may outlive the dispatcher in game code; they must not look registered.
    for (auto* list : {&impl_->touch, &impl_->keyboard, &impl_->custom}) {
        for (Entry& entry : *list) {
            entry.listener->setRegistered(false);
            entry.listener->setAssociatedNode(nullptr);
        }
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(const Ptr<EventListener>& listener,
                                                             Node* node) {
    if (!listener || node == nullptr) {
        log("events: a scene-graph listener needs a listener and a node");
        return;
    }
    // A second entry would deliver events twice and leave the listener with two conflicting
    // positions.
    if (listener->isRegistered()) {
        log("events: listener added twice; the second add is ignored");
        return;
    }
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    impl_->add(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(const Ptr<EventListener>& listener,
                                                        int priority) {
    // Priority 0 is refused because scene-graph listeners carry it.
    if (!listener || priority == 0) {
        log("events: a fixed-priority listener needs a listener and a priority other than 0");
        return;
    }
    if (listener->isRegistered()) {
        log("events: listener added twice; the second add is ignored");
        return;
    }
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(priority);
    impl_->add(listener);
}

Ptr<EventListenerCustom> EventDispatcher::addCustomEventListener(
    std::string_view name, std::function<void(EventCustom&)> callback) {
    // The listener is new, so it needs no check for being registered already. Keep the returned
    // pointer to remove this one alone; removeCustomEventListeners() takes all of that name.
    auto listener = make<EventListenerCustom>(name, std::move(callback));
    listener->setFixedPriority(1);
    impl_->add(listener);
    return listener;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener == nullptr || !listener->isRegistered()) {
        return;
    }
    impl_->removeWhere([listener](const EventListener& l) { return &l == listener; });
}

void EventDispatcher::removeCustomEventListeners(std::string_view name) {
    impl_->removeWhere([name](const EventListener& l) {
        return l.kind() == EventListener::Kind::Custom &&
               static_cast<const EventListenerCustom&>(l).getEventName() == name;
    });
}

void EventDispatcher::removeEventListenersForNode(Node* node, bool recursive) {
    if (node == nullptr) {
        return;
    }
    // Marking clears the associated node, so a repeated call for the same node finds nothing more.
    impl_->removeWhere([node](const EventListener& l) { return l.getAssociatedNode() == node; });
    if (recursive) {
        for (const auto& child : node->getChildren()) {
            removeEventListenersForNode(child.get(), true);
        }
    }
}

void EventDispatcher::removeAllEventListeners() {
    impl_->removeWhere([](const EventListener&) { return true; });
}

void EventDispatcher::setSceneRootProvider(std::function<Node*()> provider) {
    impl_->rootProvider = std::move(provider);
}

void EventDispatcher::dispatchTouch(TouchPhase phase, Touch& touch) {
    // A touch that ends while input is off keeps its claims until the same id begins again.
    if (!enabled_) {
        return;
    }
    if (phase == TouchPhase::Began) {
        impl_->touchBegan(touch);
    } else {
        impl_->touchFollowUp(phase, touch);
    }
}

void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
    if (enabled_) {
        impl_->key(code, pressed);
    }
}

void EventDispatcher::dispatchCustomEvent(std::string_view name, void* userData) {
    // Not behind the input switch: a reply dropped here would be waited for for ever.
    impl_->customEvent(name, userData);
}

std::size_t EventDispatcher::listenerCount() const {
    std::size_t count = 0;
    for (const auto* list : {&impl_->touch, &impl_->keyboard, &impl_->custom}) {
        // Marked entries are skipped, so the count is right during a dispatch as well.
        count += static_cast<std::size_t>(
            std::count_if(list->begin(), list->end(), [](const Entry& e) { return !e.removed; }));
    }
    return count;
}

}  // namespace kite
