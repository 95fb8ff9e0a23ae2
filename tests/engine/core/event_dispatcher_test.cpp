/*
 * Checks who receives touch, key and custom events, in which order, and what happens when a
 * handler changes the tree or the listeners while an event is being delivered. Most tests register
 * listeners that write to one shared log, send events by hand and compare the log with the
 * expected order. A touch has to begin with the Began phase, because a listener's answer there
 * decides whether it gets the later ones. Listener counts are compared as well where a listener
 * must be gone and not merely silent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kite/core/director.hpp"
#include "kite/core/event.hpp"
#include "kite/core/node.hpp"
#include "kite/core/scene.hpp"
#include "kite/core/view.hpp"

namespace kite {
namespace {

// A real director and running scene, no window: listeners see exactly what nodes see in game.
class EventDispatcherTest : public ::testing::Test {
  protected:
    EventDispatcherTest() { director.runWithScene(scene); }

    // Both the scene graph and the returned pointer hold the node, so a test can remove it from
    // its parent and still use it.
    Ptr<Node> addNode(Node& parent, int z = 0) {
        auto node = Node::create();
        parent.addChild(node, z);
        return node;
    }

    // Builds a listener that logs its name with each phase it receives. The claims flag is what
    // Began answers: true asks for the later phases. Swallowing matters only together with a
    // claim, as the fixed-priority cases show.
    Ptr<EventListenerTouchOneByOne> recorder(const std::string& name, bool claims,
                                             bool swallow = false) {
        auto listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [this, name, claims](Touch&) {
            log.push_back(name + ":began");
            return claims;
        };
        listener->onTouchMoved = [this, name](Touch&) { log.push_back(name + ":moved"); };
        listener->onTouchEnded = [this, name](Touch&) { log.push_back(name + ":ended"); };
        listener->onTouchCancelled = [this, name](Touch&) { log.push_back(name + ":cancelled"); };
        return listener;
    }

    // The test keeps no pointer to the listener, so it lives as long as the dispatcher holds it.
    void onNode(Node& node, const std::string& name, bool claims, bool swallow = false) {
        events.addEventListenerWithSceneGraphPriority(recorder(name, claims, swallow), &node);
    }

    // Began starts the finger anew, other phases move it first. A call without a position
    // therefore puts the finger back at (10, 10), also for Ended and Cancelled.
    void touch(TouchPhase phase, Vec2 at = {10, 10}) {
        if (phase == TouchPhase::Began) {
            finger.begin(0, at);
        } else {
            finger.moveTo(at);
        }
        events.dispatchTouch(phase, finger);
    }

    void pressMoveRelease() {
        touch(TouchPhase::Began);
        touch(TouchPhase::Moved, {20, 20});
        touch(TouchPhase::Ended, {20, 20});
    }

    // The order of these members matters: the director is built from the view, events refers to a
    // part of the director, and the constructor body needs the director and the scene ready.
    View view;
    Director director{view};
    EventDispatcher& events = director.getEventDispatcher();
    Ptr<Scene> scene = Scene::create();
    Touch finger;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(EventDispatcherTest, FollowUpPhasesGoOnlyToListenersThatClaimed) {
    auto top = addNode(*scene, 2);
    auto bottom = addNode(*scene, 1);
    // The node on top is asked first but declines, so the touch goes on to the one below and the
    // later phases skip the top one.
    onNode(*top, "top", false);
    onNode(*bottom, "bottom", true);

    pressMoveRelease();
    EXPECT_EQ(log, (Log{"top:began", "bottom:began", "bottom:moved", "bottom:ended"}));

    log.clear();
    touch(TouchPhase::Began);
    // Cancelled follows the same rule as Moved and Ended: it reaches the listener that claimed.
    touch(TouchPhase::Cancelled);
    EXPECT_EQ(log, (Log{"top:began", "bottom:began", "bottom:cancelled"}));
}

TEST_F(EventDispatcherTest, SwallowingClaimStopsTheTouchFromReachingListenersBelow) {
    struct Case {
        bool swallow;
        Log expected;
    };
    const Case cases[] = {
        {true, {"top:began", "top:moved", "top:ended"}},
        {false,
         {"top:began", "bottom:began", "top:moved", "bottom:moved", "top:ended", "bottom:ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swallow ? "swallow" : "no swallow");
        // Both cases share one scene. Nodes from the first case stay in it, but without listeners
        // they have no part in the second.
        events.removeAllEventListeners();
        log.clear();
        auto top = addNode(*scene, 2);
        auto bottom = addNode(*scene, 1);
        onNode(*top, "top", true, c.swallow);
        onNode(*bottom, "bottom", true);
        pressMoveRelease();
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(EventDispatcherTest, SceneGraphListenersFollowTheDrawOrderOfTheirNodes) {
    // Added in an order unrelated to drawing: a child with z < 0 draws under its parent, a
    // child with z >= 0 above it, and a sibling with a higher z above all of them.
    auto parent = addNode(*scene, 0);
    auto above = addNode(*parent, 1);
    auto under = addNode(*parent, -1);
    auto sibling = addNode(*scene, 5);
    onNode(*under, "under", false);
    onNode(*parent, "parent", false);
    onNode(*sibling, "sibling", false);
    onNode(*above, "above", false);

    touch(TouchPhase::Began);
    // Touches go in the reverse of the drawing order, so what is drawn last is asked first.
    // Drawing runs under, parent, above, sibling.
    EXPECT_EQ(log, (Log{"sibling:began", "above:began", "parent:began", "under:began"}));

    // The order is taken afresh at every touch, not at registration.
    sibling->setLocalZOrder(-3);
    log.clear();
    touch(TouchPhase::Began);
    // With z = -3 the sibling is now drawn before the whole parent branch. It comes after "under"
    // although that child has z = -1, because a child's z counts within its parent and not across
    // the scene.
    EXPECT_EQ(log, (Log{"above:began", "parent:began", "under:began", "sibling:began"}));
}

TEST_F(EventDispatcherTest, FixedPrioritiesComeBeforeAndAfterTheSceneGraph) {
    struct Case {
        const char* name;
        int priority;
        bool claims;
        Log expected;
    };
    // Negative priorities are asked before the scene, positive ones after it. The first overlay
    // swallows but does not claim, so the touch passes on. The second claims, so the scene gets
    // nothing. In the third the scene node claims and swallows, so the listener behind it hears
    // nothing.
    const Case cases[] = {
        {"overlay watching", -129, false, {"fixed:began", "scene:began", "scene:ended"}},
        {"overlay blocking", -129, true, {"fixed:began", "fixed:ended"}},
        {"after the scene", 1, true, {"scene:began", "scene:ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.removeAllEventListeners();
        log.clear();
        auto node = addNode(*scene);
        // The scene listener swallows too, which is what keeps the touch from the listener with
        // priority 1.
        onNode(*node, "scene", true, true);
        events.addEventListenerWithFixedPriority(recorder("fixed", c.claims, true), c.priority);
        touch(TouchPhase::Began);
        touch(TouchPhase::Ended);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(EventDispatcherTest, FixedPrioritiesAreOrderedLowestFirst) {
    // Registered out of order on purpose, so the log can match only if the dispatcher sorts by
    // priority. Scene-graph listeners take their place between the negative and the positive
    // numbers.
    events.addEventListenerWithFixedPriority(recorder("p5", false), 5);
    events.addEventListenerWithFixedPriority(recorder("m1", false), -1);
    events.addEventListenerWithFixedPriority(recorder("m200", false), -200);
    events.addEventListenerWithFixedPriority(recorder("p2", false), 2);
    auto node = addNode(*scene);
    onNode(*node, "scene", false);
    touch(TouchPhase::Began);
    EXPECT_EQ(log, (Log{"m200:began", "m1:began", "scene:began", "p2:began", "p5:began"}));
}

TEST_F(EventDispatcherTest, PausedOrDetachedNodesGetNoInput) {
    auto node = addNode(*scene);
    onNode(*node, "node", true);
    auto keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](KeyCode code) {
        log.push_back(code == KeyCode::Back ? "back" : "other");
    };
    // Keys have no position, but a keyboard listener tied to a node still follows that node's
    // state: it is silent while the node is paused or outside the running scene.
    events.addEventListenerWithSceneGraphPriority(keys, node.get());

    node->pause();
    touch(TouchPhase::Began);
    events.dispatchKey(KeyCode::Back, true);
    EXPECT_TRUE(log.empty());

    node->resume();
    touch(TouchPhase::Began);
    events.dispatchKey(KeyCode::Back, true);
    EXPECT_EQ(log, (Log{"node:began", "back"}));

    // Kept alive but out of the running scene: still registered, but not running.
    log.clear();
    // Passing false skips the cleanup, so the listeners stay registered and the count below
    // remains 2.
    node->removeFromParent(false);
    touch(TouchPhase::Began);
    events.dispatchKey(KeyCode::Back, true);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(events.listenerCount(), 2U);
}

TEST_F(EventDispatcherTest, RemovingANodeWithCleanupRemovesItsSubtreesListeners) {
    auto node = addNode(*scene);
    auto child = addNode(*node);
    onNode(*node, "node", true);
    onNode(*child, "child", true);
    ASSERT_EQ(events.listenerCount(), 2U);

    // Cleanup goes down through the children, so the child's listener is removed along with the
    // node's own.
    node->removeFromParent(true);
    EXPECT_EQ(events.listenerCount(), 0U);
    scene->addChild(node);  // back in the scene, but its listeners are gone for good
    touch(TouchPhase::Began);
    EXPECT_TRUE(log.empty());
}

TEST_F(EventDispatcherTest, ClaimantDestroyedMidTouchGetsNoFollowUps) {
    auto node = addNode(*scene);
    // This pointer keeps the listener, and with it the handler being executed, alive after its
    // node is gone. It also allows the check that the listener knows it is no longer registered.
    auto listener = EventListenerTouchOneByOne::create();
    int ended = 0;
    listener->onTouchBegan = [&](Touch&) {
        // The handler removes its own node, the last owner, while being called.
        node->removeFromParent();
        node.reset();
        // The handler claims the touch although its listener was removed a moment ago, so the
        // claim must not lead to an Ended call later.
        return true;
    };
    listener->onTouchEnded = [&](Touch&) { ++ended; };
    events.addEventListenerWithSceneGraphPriority(listener, node.get());

    touch(TouchPhase::Began);
    touch(TouchPhase::Ended);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(events.listenerCount(), 0U);
    EXPECT_FALSE(listener->isRegistered());
}

TEST_F(EventDispatcherTest, FreeingAListenerMayFreeANodeWithListenersOfItsOwn) {
    // An overlay's handler is the last owner of a detached node that still has a listener:
    // dropping the overlay frees the node, whose destructor removes more listeners while the
    // dispatcher is still busy dropping the first.
    auto overlay = EventListenerTouchOneByOne::create();
    {
        auto detached = Node::create();
        onNode(*detached, "detached", true);
        // The handler's capture becomes the only owner of the node once the inner block ends, so
        // the node lives exactly as long as this handler.
        overlay->onTouchBegan = [keep = detached](Touch&) { return false; };
    }
    events.addEventListenerWithFixedPriority(overlay, -5);
    auto node = addNode(*scene);
    onNode(*node, "node", true);
    // The three are the overlay, the listener of the detached node and the one added last. The
    // detached one counts although its node is not in the scene.
    ASSERT_EQ(events.listenerCount(), 3U);

    // Once the pointer is reset, the test needs another way to name the listener; the raw pointer
    // stays valid because the dispatcher still owns it.
    EventListener* raw = overlay.get();
    overlay.reset();  // the dispatcher holds the last reference
    events.removeEventListener(raw);
    // One removal takes two listeners away: the overlay's own, and that of the node it kept alive.
    EXPECT_EQ(events.listenerCount(), 1U);
    touch(TouchPhase::Began);
    EXPECT_EQ(log, (Log{"node:began"}));
}

TEST_F(EventDispatcherTest, ListenerRemovedBetweenBeganAndEndedGetsNothingMore) {
    auto node = addNode(*scene);
    auto listener = recorder("node", true);
    events.addEventListenerWithSceneGraphPriority(listener, node.get());
    touch(TouchPhase::Began);
    // The listener had claimed the touch, but removal ends that claim, so neither Moved nor Ended
    // reaches it.
    events.removeEventListener(listener.get());
    touch(TouchPhase::Moved);
    touch(TouchPhase::Ended);
    EXPECT_EQ(log, (Log{"node:began"}));
}

TEST_F(EventDispatcherTest, CustomListenerRemovingItselfDuringItsDispatch) {
    int value = 7;
    // Declared ahead so that the handler can refer to it; it is filled when the registration
    // returns, before the first dispatch.
    Ptr<EventListenerCustom> first;
    first = events.addCustomEventListener("score", [&](EventCustom& e) {
        // The user data is an untyped pointer, so the handler must cast it to the type the sender
        // passed, here the address of an int.
        log.push_back("first " + std::to_string(*static_cast<int*>(e.getUserData())));
        events.removeEventListener(first.get());
    });
    events.addCustomEventListener(
        "score", [&](EventCustom& e) { log.push_back("second " + e.getEventName()); });
    events.addCustomEventListener("other", [&](EventCustom&) { log.push_back("other"); });

    events.dispatchCustomEvent("score", &value);
    // The first dispatch reaches both "score" listeners even though one removes itself partway;
    // the second finds just the other one.
    events.dispatchCustomEvent("score", &value);
    EXPECT_EQ(log, (Log{"first 7", "second score", "second score"}));
    EXPECT_EQ(events.listenerCount(), 2U);
}

TEST_F(EventDispatcherTest, RemovingAllOfANameInsideADispatchStopsTheRestAtOnce) {
    events.addCustomEventListener("quit", [&](EventCustom&) {
        log.push_back("first");
        // This removes the running listener itself and the one due next in the same dispatch. The
        // test kept no pointer to either, so the dispatcher has to cope with a handler that gives
        // up its own registration while it is still being called.
        events.removeCustomEventListeners("quit");
    });
    events.addCustomEventListener("quit", [&](EventCustom&) { log.push_back("second"); });
    events.addCustomEventListener("stay", [&](EventCustom&) { log.push_back("stay"); });

    events.dispatchCustomEvent("quit");
    // Sending the event to a name with no listeners left does nothing.
    events.dispatchCustomEvent("quit");
    events.dispatchCustomEvent("stay");
    EXPECT_EQ(log, (Log{"first", "stay"}));
    EXPECT_EQ(events.listenerCount(), 1U);
}

TEST_F(EventDispatcherTest, ListenersAddedDuringADispatchWaitForTheNextEvent) {
    events.addCustomEventListener("tick", [&](EventCustom&) {
        log.push_back("outer");
        // The log has one entry only during the first call, so just one inner listener is added;
        // without this test each event would add another.
        if (log.size() == 1) {
            events.addCustomEventListener("tick", [&](EventCustom&) { log.push_back("inner"); });
        }
    });
    events.dispatchCustomEvent("tick");
    EXPECT_EQ(log, (Log{"outer"}));
    events.dispatchCustomEvent("tick");
    // The new listener takes its turn after the older one with the same name.
    EXPECT_EQ(log, (Log{"outer", "outer", "inner"}));
}

TEST_F(EventDispatcherTest, NestedDispatchFromATouchHandlerKeepsTheOuterOrder) {
    auto top = addNode(*scene, 1);
    auto bottom = addNode(*scene, 0);
    auto listener = recorder("top", false);
    // Replaces the recorder's Began handler alone. The custom event it sends is delivered
    // completely before the outer touch moves on to the next node, so "hint" stands between the
    // two.
    listener->onTouchBegan = [&](Touch&) {
        log.push_back("top:began");
        events.dispatchCustomEvent("hint");
        return false;
    };
    events.addEventListenerWithSceneGraphPriority(listener, top.get());
    onNode(*bottom, "bottom", false);
    events.addCustomEventListener("hint", [&](EventCustom&) { log.push_back("hint"); });

    touch(TouchPhase::Began);
    EXPECT_EQ(log, (Log{"top:began", "hint", "bottom:began"}));
}

TEST_F(EventDispatcherTest, DisabledDispatcherDeliversNoInputAndDisabledListenersAreSkipped) {
    auto node = addNode(*scene);
    auto touchListener = recorder("node", true);
    events.addEventListenerWithSceneGraphPriority(touchListener, node.get());
    // This listener is custom and not tied to input, which makes it the control for the switch
    // below.
    events.addCustomEventListener("ping", [&](EventCustom&) { log.push_back("ping"); });
    auto keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [&](KeyCode) { log.push_back("key"); };
    events.addEventListenerWithFixedPriority(keys, -1);

    events.setEnabled(false);
    pressMoveRelease();
    events.dispatchKey(KeyCode::Back, true);
    // The switch is for input: a custom event (a server reply) still arrives, once.
    events.dispatchCustomEvent("ping");
    EXPECT_EQ(log, (Log{"ping"}));
    log.clear();

    events.setEnabled(true);
    // Now the dispatcher is on and a single listener is off, so the touch is skipped while the key
    // still arrives.
    touchListener->setEnabled(false);
    pressMoveRelease();
    events.dispatchKey(KeyCode::Back, true);
    EXPECT_EQ(log, (Log{"key"}));
}

TEST_F(EventDispatcherTest, BadRegistrationsAreRefused) {
    auto listener = recorder("x", true);
    // Priority 0 is refused for fixed listeners, and the next line's null node is refused as well.
    // Neither attempt marks the listener as registered, so the valid call below succeeds.
    events.addEventListenerWithFixedPriority(listener, 0);
    events.addEventListenerWithSceneGraphPriority(listener, nullptr);
    EXPECT_EQ(events.listenerCount(), 0U);
    events.addEventListenerWithFixedPriority(listener, -1);
    events.addEventListenerWithFixedPriority(listener, -2);  // already registered
    EXPECT_EQ(events.listenerCount(), 1U);
    touch(TouchPhase::Began);
    // A single entry shows that the refused second registration did not lead to a second delivery.
    EXPECT_EQ(log, (Log{"x:began"}));
}

}  // namespace
}  // namespace kite
