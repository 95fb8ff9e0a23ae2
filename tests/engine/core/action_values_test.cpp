// Where each action leaves its node: exact end values, the way there, reverses and copies.

#include <functional>
#include <string>
#include <vector>

#include "action_fixture.hpp"
#include "kite/base/log.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_ease.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/core/percentage_target.hpp"

namespace kite::test {
namespace {

// The smallest node a progress action can drive: it keeps the percentage it is given, with no
// drawing and no clamping.
class Bar : public Node, public PercentageTarget {
  public:
    void setPercentage(float percent) override { percent_ = percent; }
    float getPercentage() const override { return percent_; }

  private:
    float percent_ = 0.0F;
};

// One row of the table. The test runs prepare on a new node, starts the action from make, then
// calls atHalf after 0.5 s and atEnd after 1.1 s. Those times are fixed in the test, so an action
// in a row has to last exactly 1 s.
struct EndCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits, as GoogleTest requires.
    std::string name;
    std::function<void(Node&)> prepare;
    // Builds the action when the test runs, so the table itself holds no live actions.
    std::function<Ptr<Action>()> make;
    std::function<void(const Node&)> atHalf;
    std::function<void(const Node&)> atEnd;
};

// For rows that start from a new node's own values: position (0, 0), scale 1, opacity 255 and
// white.
void noPrep(Node& /*node*/) {}

// The rotation rows check the path as well as the end. RotateTo from 350 to 10 goes up by 20
// degrees, through 360 at half time, and not back by 340; at the end it reads 10 and not 370.
// RotateBy keeps its sign, so 30 - 90 ends at -60 without being wrapped into 0 to 360.
std::vector<EndCase> endCases() {
    return {
        {"MoveTo", [](Node& n) { n.setPosition(10, 10); },
         [] {
             return MoveTo::create(1.0, {30, -10});
         },
         [](const Node& n) { EXPECT_NEAR(n.getPositionX(), 20, 1e-3); },
         [](const Node& n) { EXPECT_EQ(n.getPosition(), Vec2(30, -10)); }},
        {"MoveBy", [](Node& n) { n.setPosition(10, 10); },
         [] {
             // The offset is added to the start: half of 6 on top of y = 10 gives 13, and the end
             // is (10 - 4, 10 + 6).
             return MoveBy::create(1.0, {-4, 6});
         },
         [](const Node& n) { EXPECT_NEAR(n.getPositionY(), 13, 1e-3); },
         [](const Node& n) { EXPECT_EQ(n.getPosition(), Vec2(6, 16)); }},
        {"ScaleToPerAxis", noPrep, [] { return ScaleTo::create(1.0, 3.0F, 0.5F); },
         [](const Node& n) { EXPECT_NEAR(n.getScaleX(), 2.0, 1e-4); },
         [](const Node& n) {
             // The x scale goes from 1 to 3, hence 2 at half time; y shrinks to 0.5 independently.
             EXPECT_FLOAT_EQ(n.getScaleX(), 3.0F);
             EXPECT_FLOAT_EQ(n.getScaleY(), 0.5F);
         }},
        {"ScaleBy", [](Node& n) { n.setScale(2.0F, 4.0F); },
         [] { return ScaleBy::create(1.0, 1.5F, 0.25F); },
         [](const Node& n) { EXPECT_NEAR(n.getScaleX(), 2.5, 1e-4); },
         [](const Node& n) {
             // ScaleBy multiplies the start value on each axis: 2 * 1.5 = 3 and 4 * 0.25 = 1.
             // Halfway, x is midway between 2 and 3.
             EXPECT_FLOAT_EQ(n.getScaleX(), 3.0F);
             EXPECT_FLOAT_EQ(n.getScaleY(), 1.0F);
         }},
        {"RotateToTakesTheShortWay", [](Node& n) { n.setRotation(350.0F); },
         [] { return RotateTo::create(1.0, 10.0F); },
         [](const Node& n) { EXPECT_NEAR(n.getRotation(), 360.0F, 1e-3); },
         [](const Node& n) { EXPECT_FLOAT_EQ(n.getRotation(), 10.0F); }},
        {"RotateBy", [](Node& n) { n.setRotation(30.0F); },
         [] { return RotateBy::create(1.0, -90.0F); },
         [](const Node& n) { EXPECT_NEAR(n.getRotation(), -15.0F, 1e-3); },
         [](const Node& n) { EXPECT_FLOAT_EQ(n.getRotation(), -60.0F); }},
        {"FadeOut", noPrep, [] { return FadeOut::create(1.0); },
         [](const Node& n) { EXPECT_NEAR(n.getOpacity(), 128, 1); },
         [](const Node& n) { EXPECT_EQ(n.getOpacity(), 0); }},
        {"FadeIn", [](Node& n) { n.setOpacity(0); }, [] { return FadeIn::create(1.0); },
         [](const Node& n) { EXPECT_NEAR(n.getOpacity(), 128, 1); },
         [](const Node& n) { EXPECT_EQ(n.getOpacity(), 255); }},
        {"FadeTo", noPrep, [] { return FadeTo::create(1.0, 55); },
         [](const Node& n) { EXPECT_NEAR(n.getOpacity(), 155, 1); },
         [](const Node& n) { EXPECT_EQ(n.getOpacity(), 55); }},
        {"TintTo", noPrep,
         [] {
             // Green falls from 255 to 0, so halfway it is 127.5; the tolerance of 1 accepts
             // rounding either way. The fade rows above allow the same.
             return TintTo::create(1.0, Color3B{255, 0, 55});
         },
         [](const Node& n) { EXPECT_NEAR(n.getColor().g, 128, 1); },
         [](const Node& n) {
             EXPECT_EQ(n.getColor(), (Color3B{255, 0, 55}));
         }},
        {"BezierTo", [](Node& n) { n.setPosition(0, 0); },
         [] {
             // The three points are two control points and the end. At half time a cubic curve
             // gives (P0 + 3 * P1 + 3 * P2 + P3) / 8: x = (0 + 0 + 300 + 100) / 8 = 50 and y = (0
             // + 300 + 300 + 0) / 8 = 75.
             return BezierTo::create(1.0, {{0, 100}, {100, 100}, {100, 0}});
         },
         [](const Node& n) {
             EXPECT_NEAR(n.getPositionX(), 50, 1e-2);
             EXPECT_NEAR(n.getPositionY(), 75, 1e-2);
         },
         [](const Node& n) { EXPECT_EQ(n.getPosition(), Vec2(100, 0)); }},
        {"BezierBy", [](Node& n) { n.setPosition(10, 20); },
         [] {
             // Same curve, but with points relative to the start at (10, 20): halfway y is 20 + 75
             // = 95, and the end is (10 + 100, 20 + 0).
             return BezierBy::create(1.0, {{0, 100}, {100, 100}, {100, 0}});
         },
         [](const Node& n) { EXPECT_NEAR(n.getPositionY(), 95, 1e-2); },
         [](const Node& n) { EXPECT_EQ(n.getPosition(), Vec2(110, 20)); }},
        {"BlinkEndsAsVisibleAsItStarted", noPrep, [] { return Blink::create(1.0, 3); },
         [](const Node& /*n*/) {}, [](const Node& n) { EXPECT_TRUE(n.isVisible()); }},
        {"EaseBackOutOvershootsThenSettles", noPrep,
         [] {
             // The eased progress is already above 1 at half time, so the node is beyond 100 there
             // and has to come back to land on 100 exactly.
             return EaseBackOut::create(MoveTo::create(1.0, {100, 0}));
         },
         [](const Node& n) { EXPECT_GT(n.getPositionX(), 100.0F); },
         [](const Node& n) { EXPECT_FLOAT_EQ(n.getPositionX(), 100.0F); }},
        {"EaseInStartsSlow", noPrep,
         [] {
             // The rate is the exponent: 0.5 to the power of 3 is 0.125, so 12.5 of 100 units are
             // covered at half time.
             return EaseIn::create(MoveTo::create(1.0, {100, 0}), 3.0F);
         },
         [](const Node& n) { EXPECT_NEAR(n.getPositionX(), 12.5F, 1e-2); },
         [](const Node& n) { EXPECT_FLOAT_EQ(n.getPositionX(), 100.0F); }},
        {"EaseInOutIsHalfWayAtHalfTime", noPrep,
         [] {
             return EaseInOut::create(MoveTo::create(1.0, {100, 0}));
         },
         [](const Node& n) { EXPECT_NEAR(n.getPositionX(), 50.0F, 1e-2); },
         [](const Node& n) { EXPECT_FLOAT_EQ(n.getPositionX(), 100.0F); }},
    };
}

class ActionValues : public EngineTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ActionValues, HalfWayAndExactEnd) {
    const EndCase& c = GetParam();
    auto node = addNode();
    // The start values must be set before the action runs, because the relative actions and the
    // way to the target both depend on where the node is at that point.
    c.prepare(*node);
    node->runAction(c.make());
    // The end falls between frames of 0.3 s: the last frame overshoots the duration.
    frames(1, 0.5F);
    c.atHalf(*node);
    // The clock goes 0.5, 0.8, 1.1 s. The extra 0.1 s must not carry the node past its end value,
    // nor leave the action running.
    frames(2, 0.3F);
    c.atEnd(*node);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0U);
}

INSTANTIATE_TEST_SUITE_P(EveryAction, ActionValues, ::testing::ValuesIn(endCases()),
                         [](const auto& p) { return p.param.name; });

using ActionBehaviour = EngineTest;

TEST_F(ActionBehaviour, ProgressDrivesAPercentageNode) {
    auto bar = make<Bar>();
    scene->addChild(bar);
    bar->setPercentage(20.0F);
    bar->runAction(Sequence::create(ProgressTo::create(0.5, 60.0F),
                                    ProgressFromTo::create(0.5, 100.0F, 0.0F)));
    // Halfway from 20 to 60 is 40.
    frames(1, 0.25F);
    EXPECT_NEAR(bar->getPercentage(), 40.0F, 1e-3F);
    // The first action ends exactly here with no time left over, yet the next one starts in the
    // same frame and writes its own start value, so the bar shows 100 and not 60.
    frames(1, 0.25F);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100.0F) << "the second action started at its from";
    frames(2, 0.25F);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 0.0F);
}

TEST_F(ActionBehaviour, ProgressOnAPlainNodeLogsAndFinishes) {
    std::vector<std::string> lines;
    // The returned sink is the one in use before. It is put back ahead of the assertions, since a
    // failing ASSERT leaves the test early and would leave a sink that refers to the local vector.
    LogSink old = setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    auto node = addNode();
    // Three rounds start on a node without a percentage, but a single log line is expected, so the
    // message must not be repeated for every round.
    node->runAction(Repeat::create(ProgressTo::create(0.1, 50.0F), 3));
    frames(30);
    setLogSink(std::move(old));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0U);
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_NE(lines[0].find("percentage"), std::string::npos);
}

TEST_F(ActionBehaviour, RelativeSequenceReversesToTheStart) {
    auto node = addNode();
    node->setPosition(5, 5);
    node->setScale(2.0F);
    auto there = Sequence::create(MoveBy::create(0.2, {10, 20}), ScaleBy::create(0.2, 3.0F),
                                  RotateBy::create(0.2, 45.0F),
                                  BezierBy::create(0.2, {{5, 5}, {10, -5}, {20, 0}}));
    auto back = there->reverse();
    // The result is used in the next sequence, so the test stops here if there is no reverse to
    // run.
    ASSERT_TRUE(back);
    node->runAction(Sequence::create(there, back));
    // There and back take 0.8 s each, so one frame of 2 s runs both to the end. The scale goes
    // from 2 to 6 and back by a third, which is why small tolerances are used below.
    frames(1, 2.0F);
    EXPECT_NEAR(node->getPositionX(), 5.0F, 1e-3F);
    EXPECT_NEAR(node->getPositionY(), 5.0F, 1e-3F);
    EXPECT_NEAR(node->getScale(), 2.0F, 1e-5F);
    EXPECT_NEAR(node->getRotation(), 0.0F, 1e-4F);
}

TEST_F(ActionBehaviour, ConcurrentMovesAddUp) {
    auto node = addNode();
    node->runAction(MoveBy::create(1.0, {100, 0}));
    node->runAction(MoveBy::create(0.5, {0, 40}));
    node->runAction(MoveBy::create(1.0, {-20, 0}));
    // Each move has to add its own share to the position; if it wrote a position worked out from
    // its start, the last one stepped would win. At 0.5 s x is 50 - 10 = 40, and the shorter move
    // has brought y to 40.
    frames(1, 0.5F);
    EXPECT_NEAR(node->getPositionX(), 40.0F, 1e-3F);
    EXPECT_NEAR(node->getPositionY(), 40.0F, 1e-3F);
    frames(1, 0.5F);
    EXPECT_EQ(node->getPosition(), Vec2(80, 40));
}

TEST_F(ActionBehaviour, ClonesRunIndependently) {
    auto a = addNode();
    auto b = addNode();
    auto motion = Sequence::create(MoveBy::create(0.5, {10, 0}), MoveBy::create(0.5, {0, 10}));
    a->runAction(motion);
    frames(1, 0.5F);
    // The original is halfway through when it is cloned, but the clone begins at the first move.
    // In the next 0.5 s a makes its upward move while b makes its sideways one.
    b->runAction(motion->clone());
    frames(1, 0.5F);
    EXPECT_EQ(a->getPosition(), Vec2(10, 10));
    EXPECT_EQ(b->getPosition(), Vec2(10, 0));
}

TEST_F(ActionBehaviour, RunningOneInstanceOnTwoNodesIsRefused) {
    std::vector<std::string> lines;
    LogSink old = setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    auto a = addNode();
    auto b = addNode();
    auto move = MoveBy::create(1.0, {60, 0});
    a->runAction(move);
    // An action serves one target at a time. The second call is refused with a log line and must
    // not disturb the first run, which reaches 30 of 60 units in 30 frames.
    b->runAction(move);
    frames(30);
    setLogSink(std::move(old));
    EXPECT_NEAR(a->getPositionX(), 30.0F, 1e-3F);
    EXPECT_FLOAT_EQ(b->getPositionX(), 0.0F);
    EXPECT_EQ(b->getNumberOfRunningActions(), 0U);
    EXPECT_EQ(lines.size(), 1U);
}

TEST_F(ActionBehaviour, EasedSequenceRunsItsCallbackAtTheEasedMoment) {
    auto node = addNode();
    int calledOnFrame = -1;
    // The easing applies to the time of the whole 1 s sequence, not to its steps one by one, so
    // the callback moves with the curve.
    node->runAction(EaseIn::create(Sequence::create(DelayTime::create(0.5), CallFunc::create([&] {
                                                        calledOnFrame = static_cast<int>(
                                                            director.getFrameCount());
                                                    }),
                                                    MoveBy::create(0.5, {10, 0})),
                                   2.0F));
    frames(12, 0.1F);
    // Eased time t^2 first reaches 0.5 s at t = 0.8 (0.7 gives 0.49): the 8th frame.
    EXPECT_EQ(calledOnFrame, 7);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.0F);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0U);
}

TEST_F(ActionBehaviour, EasedSpawnEndsExactly) {
    auto node = addNode();
    node->runAction(EaseOut::create(
        Spawn::create(MoveTo::create(0.4, {30, 30}), ScaleTo::create(0.3, 2.0F)), 3.0F));
    // The spawn lasts as long as its longer part, 0.4 s, so this is half time, where linear motion
    // would be at 15.
    frames(1, 0.2F);
    EXPECT_GT(node->getPositionX(), 15.0F) << "ease out runs ahead of linear time";
    // The total is now 0.5 s, past the end, so both parts have to be on their exact targets,
    // including the scale that is shorter than the spawn.
    frames(2, 0.15F);
    EXPECT_EQ(node->getPosition(), Vec2(30, 30));
    EXPECT_FLOAT_EQ(node->getScale(), 2.0F);
}

TEST(EaseCurves, EndsAreFixedPoints) {
    for (EaseCurve curve : {EaseCurve::In, EaseCurve::Out, EaseCurve::InOut, EaseCurve::SineIn,
                            EaseCurve::SineOut, EaseCurve::SineInOut, EaseCurve::BackIn,
                            EaseCurve::BackOut, EaseCurve::BounceOut, EaseCurve::ElasticOut}) {
        // At 0 and 1 even the curves that overshoot or bounce must give 0 and 1, otherwise an
        // eased action would miss its start or end value. The third argument is passed to every
        // curve alike.
        EXPECT_FLOAT_EQ(easeValue(curve, 0.0F, 2.0F), 0.0F) << static_cast<int>(curve);
        EXPECT_FLOAT_EQ(easeValue(curve, 1.0F, 2.0F), 1.0F) << static_cast<int>(curve);
        // Just before the end a curve must already be close to 1, so the final step does not make
        // a visible jump.
        EXPECT_NEAR(easeValue(curve, 0.999F, 2.0F), 1.0F, 0.02F) << static_cast<int>(curve);
    }
}

}  // namespace
}  // namespace kite::test
