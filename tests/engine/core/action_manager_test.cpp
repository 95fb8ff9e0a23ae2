// The action manager stays consistent when callbacks change the tree and the actions it is
// stepping: removed nodes stop at once, nothing runs on a stopped action, finished actions go.

#include <string>
#include <vector>

#include "action_fixture.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"

namespace kite::test {
namespace {

using ActionManagerTest = EngineTest;

TEST_F(ActionManagerTest, RemovingANodeWithCleanupStopsItsActionsAtOnce) {
    auto node = addNode();
    auto child = Node::create();
    node->addChild(child);
    int calls = 0;
    // The delay spans 60 frames, so this callback is still far off when the node is removed after
    // one frame.
    node->runAction(Sequence::create(DelayTime::create(1.0), CallFunc::create([&] { ++calls; })));
    // An instant action under RepeatForever runs once per frame, so the single call counted after
    // one frame comes from the child.
    child->runAction(RepeatForever::create(CallFunc::create([&] { ++calls; })));
    frames(1);
    EXPECT_EQ(calls, 1);
    node->removeFromParent();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0U);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0U);
    // Adding it back does not bring the stopped actions back.
    scene->addChild(node);
    // 120 frames are 2 s, twice the delay, and would give the child's repeat 120 more calls had
    // either action survived the removal.
    frames(120);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(actions().targetCount(), 0U);
}

// The move covers 60 units in 60 frames, one per frame. It makes 30 before the removal, none in
// the 30 frames outside the scene, and the last 30 after the node is added back, so its progress
// is kept and not restarted.
TEST_F(ActionManagerTest, RemovingWithoutCleanupSuspendsUntilAddedBack) {
    auto node = addNode();
    node->runAction(MoveBy::create(1.0, {60, 0}));
    frames(30);
    node->removeFromParent(false);
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 30.0F, 1e-3F);
    scene->addChild(node);
    frames(30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60.0F);
}

TEST_F(ActionManagerTest, CallbackRemovingItsOwnNodeEndsTheSequence) {
    WeakPtr<Node> watch;
    bool after = false;
    {
        // This pointer lives in the inner block, so after it the test holds the node only weakly
        // and any strong reference left would belong to the engine.
        auto node = addNode();
        watch = node;
        node->runAction(Sequence::create(DelayTime::create(0.1),
                                         CallFuncN::create([](Node* n) { n->removeFromParent(); }),
                                         CallFunc::create([&] { after = true; })));
        // The move still has most of its second to run when the callback removes the node, so it
        // has to be dropped too before the target count can reach 0.
        node->runAction(MoveBy::create(1.0, {100, 0}));
    }
    frames(10);
    EXPECT_FALSE(after);
    EXPECT_TRUE(watch.expired()) << "nothing holds the removed node any more";
    EXPECT_EQ(actions().targetCount(), 0U);
}

TEST_F(ActionManagerTest, RemoveSelfEndsEverythingOnTheNode) {
    auto node = addNode();
    bool after = false;
    node->runAction(Sequence::create(DelayTime::create(0.1), RemoveSelf::create(),
                                     CallFunc::create([&] { after = true; })));
    frames(10);
    EXPECT_EQ(node->getParent(), nullptr);
    // The callback was due in the same frame as RemoveSelf, with no delay between them, and still
    // must not run because its sequence was stopped.
    EXPECT_FALSE(after);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0U);
}

// One node's callback stops the other node's actions within the same frame, whichever of the
// two the manager steps first.
class StopOtherNode : public EngineTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StopOtherNode, StoppedNodeRunsNoMoreCallbacks) {
    auto first = addNode();
    auto second = addNode();
    const bool firstStops = GetParam();
    // The victim is picked as a raw pointer so that the stopper's callback can reach it; both
    // nodes stay alive through the local pointers and the scene.
    Node* victim = firstStops ? second.get() : first.get();
    int victimCalls = 0;
    auto victimAction =
        Sequence::create(DelayTime::create(0.5), CallFunc::create([&] { ++victimCalls; }));
    auto stopperAction = Sequence::create(DelayTime::create(0.5),
                                          CallFunc::create([&] { victim->stopAllActions(); }));
    // Nodes are stepped in the order they first got actions.
    first->runAction(firstStops ? Ptr<Action>(stopperAction) : Ptr<Action>(victimAction));
    second->runAction(firstStops ? Ptr<Action>(victimAction) : Ptr<Action>(stopperAction));
    frames(30);
    // The second half second shows that the stopped callback was cancelled and not just put off to
    // a later frame.
    frames(30);
    // Stepped first, the victim fires before the stop; stepped second, it never fires.
    EXPECT_EQ(victimCalls, firstStops ? 0 : 1);
    EXPECT_EQ(victim->getNumberOfRunningActions(), 0U);
}

// Bool() runs the test with false and true, which puts the victim first and then second in
// stepping order.
INSTANTIATE_TEST_SUITE_P(BothOrders, StopOtherNode, ::testing::Bool());

TEST_F(ActionManagerTest, CallbackStoppingItsOwnActionsStopsTheRest) {
    auto node = addNode();
    std::vector<std::string> log;
    node->runAction(Sequence::create(CallFunc::create([&] {
                                         log.push_back("stop");
                                         // The stop comes from inside the sequence being stepped.
                                         // It has to end the rest of that sequence and also the
                                         // sibling action, which has not had its turn in this
                                         // frame yet.
                                         node->stopAllActions();
                                     }),
                                     CallFunc::create([&] { log.push_back("after"); })));
    node->runAction(CallFunc::create([&] { log.push_back("sibling"); }));
    // Two frames are stepped, so an action that was only postponed would show up in the log.
    frames(2);
    EXPECT_EQ(log, std::vector<std::string>{"stop"});
}

TEST_F(ActionManagerTest, CallbackCanRunNewActionsOnItsNode) {
    auto node = addNode();
    node->runAction(Sequence::create(DelayTime::create(0.5), CallFuncN::create([](Node* n) {
                                         // The order matters: stopping after the new move was
                                         // started would take the new move away as well.
                                         n->stopAllActions();
                                         n->runAction(MoveTo::create(0.5, {50, 0}));
                                     })));
    frames(30);
    // The one action left is the new MoveTo. Started inside this frame, it gets its first step in
    // the next one, so it needs the full 30 frames that follow to reach 50.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1U);
    frames(30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.0F);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0U);
}

TEST_F(ActionManagerTest, CallbackRestartingItsOwnSequenceBeginsAFreshRun) {
    auto node = addNode();
    std::vector<std::string> log;
    int rounds = 0;
    Ptr<Sequence> seq;
    // The callback captures seq by reference because seq is still empty while its own callbacks
    // are being built; it is filled by the time the callback runs.
    seq = Sequence::create(CallFunc::create([&] { log.push_back("first"); }), CallFunc::create([&] {
                               log.push_back("restart");
                               // In the first run rounds becomes 1 and the sequence is restarted;
                               // in the second it becomes 2, the branch is skipped and the run
                               // goes on to "last".
                               if (++rounds < 2) {
                                   node->stopAllActions();
                                   node->runAction(seq);
                               }
                           }),
                           CallFunc::create([&] { log.push_back("last"); }));
    node->runAction(seq);
    frames(1);
    // The restart ends the old run before "last", and the new run waits for the next frame even
    // though every step in it is instant.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "restart"}));
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "restart", "first", "restart", "last"}));
}

TEST_F(ActionManagerTest, CallbackCanReplaceTheScene) {
    auto node = addNode();
    auto next = Scene::create();
    auto newcomer = Node::create();
    next->addChild(newcomer);
    int oldCalls = 0;
    // The first counting callback is due in the same frame as the swap and still runs. The second
    // sits behind another 0.1 s delay, so it would need a later frame, which the old node no
    // longer gets.
    node->runAction(Sequence::create(DelayTime::create(0.1),
                                     CallFunc::create([&] { director.replaceScene(next); }),
                                     CallFunc::create([&] { ++oldCalls; }), DelayTime::create(0.1),
                                     CallFunc::create([&] { ++oldCalls; })));
    // This move is started while its scene is not running, so its 0.5 s are still ahead at the
    // swap and the 30 frames after it bring the node to 10.
    newcomer->runAction(MoveBy::create(0.5, {10, 0}));
    frames(6);
    ASSERT_EQ(director.getRunningScene(), next.get());
    EXPECT_EQ(oldCalls, 1) << "the frame's own instant step finishes; nothing after the swap";
    EXPECT_EQ(node->getNumberOfRunningActions(), 0U);
    frames(30);
    EXPECT_EQ(oldCalls, 1);
    EXPECT_FLOAT_EQ(newcomer->getPositionX(), 10.0F);
}

TEST_F(ActionManagerTest, TagsFindCountAndStop) {
    auto node = addNode();
    auto tagged = [](int tag) {
        Ptr<Action> a = DelayTime::create(1.0);
        a->setTag(tag);
        return a;
    };
    node->runAction(tagged(7));
    node->runAction(tagged(7));
    node->runAction(tagged(8));
    node->runAction(DelayTime::create(0.5));
    EXPECT_EQ(node->getNumberOfRunningActions(), 4U);
    EXPECT_EQ(node->getNumberOfRunningActionsByTag(7), 2U);
    // ASSERT stops the test here on a null result, which the next line would otherwise
    // dereference.
    ASSERT_NE(node->getActionByTag(8), nullptr);
    EXPECT_EQ(node->getActionByTag(8)->getTag(), 8);
    EXPECT_EQ(node->getActionByTag(9), nullptr);

    // Stopping by tag takes away one match, so the count for tag 7 goes from 2 to 1;
    // stopAllActionsByTag below clears what is left.
    node->stopActionByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActionsByTag(7), 1U);
    node->stopAction(node->getActionByTag(8));
    EXPECT_EQ(node->getActionByTag(8), nullptr);
    // 30 frames are 0.5 s: enough for the untagged delay, but only half of the 1 s delay with tag
    // 7.
    frames(30);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1U) << "the untagged 0.5 s delay has finished";
    node->stopAllActionsByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0U);
    frames(1);
    EXPECT_EQ(actions().targetCount(), 0U);
}

TEST_F(ActionManagerTest, FinishedActionsAreRemovedAfterTheirLastStep) {
    auto node = addNode();
    // The test keeps its own pointer so that the action can be examined after it has finished;
    // this is the single reference counted below.
    Ptr<Action> move = MoveBy::create(0.1, {1, 0});
    node->runAction(move);
    EXPECT_EQ(actions().targetCount(), 1U);
    frames(6);
    EXPECT_TRUE(move->isDone());
    EXPECT_EQ(move->getTarget(), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0U);
    EXPECT_EQ(actions().targetCount(), 0U);
    EXPECT_EQ(move->referenceCount(), 1) << "the manager let go of the finished action";
    // A finished action may run again.
    node->runAction(move);
    // The second run starts from where the first one ended, at x = 1, and adds another 1.
    frames(6);
    EXPECT_FLOAT_EQ(node->getPositionX(), 2.0F);
}

TEST_F(ActionManagerTest, NodeDestroyedWhileItsActionsWait) {
    // A node that never entered the scene keeps its actions until it is cleaned up.
    WeakPtr<Node> watch;
    {
        auto loose = Node::create();
        watch = loose;
        loose->runAction(MoveBy::create(1.0, {1, 0}));
        // The cleanup drops the waiting move. If the manager still held on to the node for it, the
        // weak pointer could not expire when the block ends.
        loose->cleanup();
    }
    frames(1);
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace kite::test
