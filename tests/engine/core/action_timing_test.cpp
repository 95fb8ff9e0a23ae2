// Exact timing of actions under a stepped clock: leftover time flows through sequences,
// repeats and spawns within the frame.

#include <string>
#include <vector>

#include "action_fixture.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"

namespace kite::test {
namespace {

using ActionTiming = EngineTest;

TEST_F(ActionTiming, SequenceCallbackRunsInTheFrameThatReachesTheTotal) {
    auto node = addNode();
    int calls = 0;
    // The two delays add up to 0.8 s, which is 48 frames of 1/60 s; 47 frames come to about 0.783
    // s. Rounding in the summed frame times must not push the callback to frame 49.
    node->runAction(Sequence::create(DelayTime::create(0.5), DelayTime::create(0.3),
                                     CallFunc::create([&] { ++calls; })));
    frames(47);
    EXPECT_EQ(calls, 0) << "0.8 s is not reached after 47 frames";
    frames(1);
    EXPECT_EQ(calls, 1) << "0.8 s is reached on frame 48";
    frames(10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0U);
}

TEST_F(ActionTiming, InstantActionsRunInOrderWithinTheirFrame) {
    auto node = addNode();
    std::vector<std::string> log;
    auto mark = [&](std::string what) {
        // The label is captured by value because the parameter is gone by the time the callback
        // runs; the log outlives the actions' steps and is captured by reference.
        return CallFunc::create([&log, what, this] {
            log.push_back(what + "@" + std::to_string(director.getFrameCount()));
        });
    };
    // The first frame runs a, b and Hide and gives its 0.05 s to the delay. The second completes
    // the 0.1 s and runs c, Show and d, so they are stamped with frame 1.
    node->runAction(Sequence::create(mark("a"), mark("b"), Hide::create(), DelayTime::create(0.1),
                                     mark("c"), Show::create(), mark("d")));
    frames(1, 0.05F);
    EXPECT_EQ(log, (std::vector<std::string>{"a@0", "b@0"}));
    EXPECT_FALSE(node->isVisible());
    frames(2, 0.05F);
    EXPECT_EQ(log, (std::vector<std::string>{"a@0", "b@0", "c@1", "d@1"}));
    EXPECT_TRUE(node->isVisible());
}

TEST_F(ActionTiming, ActionEndingBetweenFramesLandsOnItsEndAndHandsOnTheRest) {
    auto node = addNode();
    node->runAction(
        Sequence::create(MoveTo::create(0.25, {100, 50}), MoveBy::create(0.1, {10, 0})));
    // 0.2 s of the 0.25 s move have passed, which is 80 of the 100 units.
    frames(2, 0.1F);
    EXPECT_NEAR(node->getPositionX(), 80.0F, 1e-3F);
    frames(1, 0.1F);
    // 0.05 s of the third frame went to the MoveBy, starting from the exact end point.
    EXPECT_NEAR(node->getPositionX(), 105.0F, 1e-3F);
    EXPECT_FLOAT_EQ(node->getPositionY(), 50.0F);
    // The MoveBy had 0.05 s left, so this frame ends it at 100 + 10 and has time to spare.
    frames(1, 0.1F);
    EXPECT_FLOAT_EQ(node->getPositionX(), 110.0F);
}

TEST_F(ActionTiming, SpawnRunsSideBySideAndEndsWithTheLongest) {
    auto node = addNode();
    // Frame counts start at 0 here, so -1 can stand for "not called yet".
    int done = -1;
    node->runAction(Sequence::create(
        Spawn::create(MoveBy::create(0.2, {60, 0}), ScaleTo::create(0.5, 2.0F)),
        CallFunc::create([&] { done = static_cast<int>(director.getFrameCount()); })));
    // At 0.3 s the 0.2 s move is already finished and stays at 60, while the scale has gone 0.3 /
    // 0.5 of the way from 1 to 2, which is 1.6.
    frames(6, 0.05F);
    EXPECT_NEAR(node->getPositionX(), 60.0F, 1e-4F);
    EXPECT_NEAR(node->getScale(), 1.6F, 1e-4F);
    EXPECT_EQ(done, -1);
    frames(4, 0.05F);
    EXPECT_FLOAT_EQ(node->getScale(), 2.0F);
    EXPECT_EQ(done, 9) << "the spawn ends on the 10th frame of 0.05 s";
}

TEST_F(ActionTiming, RepeatRestartsWithLeftoverTime) {
    auto node = addNode();
    int count = 0;
    bool after = false;
    node->runAction(Sequence::create(
        Repeat::create(Sequence::create(DelayTime::create(0.1), CallFunc::create([&] { ++count; })),
                       3),
        CallFunc::create([&] { after = true; })));
    // 0.25 s hold two full rounds of 0.1 s and half of the third. The next frame ends that round
    // and passes straight on to the callback after the repeat.
    frames(1, 0.25F);
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(after);
    frames(1, 0.25F);
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(after);
}

TEST_F(ActionTiming, RepeatOfRelativeMoveAddsUp) {
    auto node = addNode();
    node->runAction(Repeat::create(MoveBy::create(0.1, {5, 0}), 4));
    // One long frame covers all four rounds of 0.1 s. Each round has to start from where the one
    // before ended, giving 4 * 5 = 20.
    frames(1, 1.0F);
    EXPECT_FLOAT_EQ(node->getPositionX(), 20.0F);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0U);
}

TEST_F(ActionTiming, RepeatForeverKeepsGoing) {
    auto node = addNode();
    int count = 0;
    node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.1), CallFunc::create([&] { ++count; }))));
    // 100 frames of 0.05 s make 5 s, which is 50 rounds of 0.1 s.
    frames(100, 0.05F);
    EXPECT_EQ(count, 50);
    frames(1, 1.0F);  // one long frame owes ten rounds
    EXPECT_EQ(count, 60);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1U);
}

TEST_F(ActionTiming, RepeatForeverOfInstantActionRunsOncePerFrame) {
    auto node = addNode();
    int count = 0;
    // The repeated action uses up no time, so leftover time cannot end the loop within a frame;
    // the limit of one round per frame does.
    node->runAction(RepeatForever::create(CallFunc::create([&] { ++count; })));
    frames(5);
    EXPECT_EQ(count, 5);
}

TEST_F(ActionTiming, PausedOrDetachedNodesDoNotAdvance) {
    auto node = addNode();
    auto loose = Node::create();  // never added to the scene
    node->runAction(MoveBy::create(1.0, {60, 0}));
    loose->runAction(MoveBy::create(1.0, {60, 0}));
    // Only the node in the scene moves: one unit per frame, 15 in all. The loose node's action
    // waits at its start.
    frames(15);
    node->pause();
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 15.0F, 1e-3F);
    EXPECT_FLOAT_EQ(loose->getPositionX(), 0.0F);
    node->resume();
    scene->addChild(loose);
    // The 45 frames complete the resumed move, 15 + 45 = 60, while the loose node starts from 0
    // now and gets to 45.
    frames(45);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60.0F);
    EXPECT_NEAR(loose->getPositionX(), 45.0F, 1e-3F);
}

TEST_F(ActionTiming, TimeScaleSlowsActions) {
    auto node = addNode();
    node->runAction(MoveBy::create(1.0, {100, 0}));
    director.getScheduler().setTimeScale(0.5F);
    // 60 frames are 1 s of real steps but 0.5 s of scaled time, so half of the 100 units are
    // covered.
    frames(60);
    EXPECT_NEAR(node->getPositionX(), 50.0F, 1e-3F);
}

TEST_F(ActionTiming, ActionStartedInsideAFrameFirstStepsInTheNext) {
    auto node = addNode();
    auto late = addNode();
    // `late` is stepped after `node` in this frame; its new action must still wait.
    node->runAction(CallFunc::create([&] { late->runAction(MoveBy::create(0.1, {10, 0})); }));
    frames(1, 0.05F);
    EXPECT_FLOAT_EQ(late->getPositionX(), 0.0F);
    // The move takes 0.1 s, so its first step of 0.05 s covers half of the 10 units.
    frames(1, 0.05F);
    EXPECT_NEAR(late->getPositionX(), 5.0F, 1e-4F);
}

}  // namespace
}  // namespace kite::test
