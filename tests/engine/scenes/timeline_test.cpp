/*
 * Plays timelines loaded from scene files and checks what their nodes show after an exact number
 * of engine steps. At normal speed a step of 1/60 s moves a timeline by one frame, so step counts
 * translate directly into frame numbers. The main fixture loads anim.csb, adds its root to the
 * running scene and counts how often the last frame is reached. A second fixture leaves the scene
 * empty for tests that bring their own files or inline JSON. Both read the nodes themselves as
 * well as the timeline's state.
 */
#include "kite/scenes/timeline.hpp"

#include <string>
#include <vector>

#include "kite/gfx/sprite.hpp"
#include "kite/gfx/sprite_frame_cache.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "kite/ui/image_view.hpp"
#include "scene_fixture.hpp"

namespace kite::testing {
namespace {

// anim.csb: "star" moves (0,0) -> (100,0) over frames 0-10 and on to (300,200) at 30, with
// scale 1 -> (3,5), rotation 0 -> 90, opacity 255 -> 55 and colour white -> (55,155,255)
// over frames 10-30; it hides from frame 20 and changes picture at 25. "box/inner" holds
// (5,5) from frame 10 until it jumps to (50,50) at 30. Events "hit" at 20, "end" at 30.
class TimelineTest : public SceneFileTest {
  protected:
    // Takes the tree and its timeline from a single load, so the timeline already has the root as
    // its target. The root must join the scene, since the timeline moves only when the driver
    // steps it.
    void SetUp() override {
        auto loaded = SceneReader::loadWithTimeline("anim.csb");
        root_ = loaded.root;
        timeline_ = loaded.timeline;
        ASSERT_TRUE(root_);
        ASSERT_TRUE(timeline_);
        driver_.scene()->addChild(root_);
        star_ = dynamic_cast<Sprite*>(root_->getChildByName("star"));
        inner_ = root_->findByPath("box/inner");
        ASSERT_NE(star_, nullptr);
        ASSERT_NE(inner_, nullptr);
        timeline_->setLastFrameCallback([this] { ++lastFrames_; });
    }

    // Allows a small error because the positions come from floating-point interpolation.
    void expectPosition(Vec2 expected) const {
        EXPECT_NEAR(star_->getPositionX(), expected.x, 1e-3F);
        EXPECT_NEAR(star_->getPositionY(), expected.y, 1e-3F);
    }

    Ptr<Node> root_;
    Ptr<Timeline> timeline_;
    // Neither this pointer nor inner_ owns its node; root_ keeps both alive.
    Sprite* star_ = nullptr;
    Node* inner_ = nullptr;
    int lastFrames_ = 0;
};

TEST_F(TimelineTest, LoadsPausedAtTheFirstFrame) {
    EXPECT_EQ(timeline_->getDurationInFrames(), 40);
    EXPECT_FALSE(timeline_->isPlaying());
    EXPECT_EQ(timeline_->getTarget(), root_.get());
    // The value is there before any step or play call, so loading already applies frame 0.
    EXPECT_EQ(root_->getOpacity(), 200);  // the root's own track
    driver_.stepFrames(5);
    expectPosition({0, 0});
    EXPECT_EQ(lastFrames_, 0);
}

TEST_F(TimelineTest, FramesTenToThirtyTakeExactlyTwentySteps) {
    timeline_->play(10, 30, false);
    // play shows the start frame at once, without waiting for a step.
    expectPosition({100, 0});
    // Frame 10 plus 19 steps is 29, one short of the end. The next step reaches 30, which shows
    // the last keyframes, calls back once and stops.
    driver_.stepFrames(19);
    EXPECT_EQ(lastFrames_, 0);
    EXPECT_TRUE(timeline_->isPlaying());
    EXPECT_EQ(timeline_->getCurrentFrame(), 29);
    driver_.step();
    EXPECT_EQ(lastFrames_, 1);
    EXPECT_FALSE(timeline_->isPlaying());
    EXPECT_EQ(timeline_->getCurrentFrame(), 30);
    expectPosition({300, 200});
    EXPECT_EQ(inner_->getPosition(), (Vec2{50, 50}));
    driver_.stepFrames(10);  // stays on the last frame
    EXPECT_EQ(lastFrames_, 1);
    expectPosition({300, 200});
}

TEST_F(TimelineTest, MidFrameValuesAreInterpolatedOrHeld) {
    timeline_->play(10, 30, false);
    driver_.stepFrames(10);
    EXPECT_EQ(timeline_->getCurrentFrame(), 20);
    // Frame 20 is halfway from 10 to 30, so each tweened value is the mean of its two keyframes: x
    // (100+300)/2 = 200, y (0+200)/2 = 100, scale 2 and 3, opacity (255+55)/2 = 155, and red the
    // same.
    expectPosition({200, 100});
    EXPECT_NEAR(star_->getScaleX(), 2.0F, 1e-3F);
    EXPECT_NEAR(star_->getScaleY(), 3.0F, 1e-3F);
    EXPECT_NEAR(star_->getRotation(), 45.0F, 1e-3F);
    EXPECT_EQ(star_->getOpacity(), 155);
    EXPECT_EQ(star_->getColor(), (Color3B{155, 205, 255}));
    EXPECT_FALSE(star_->isVisible());                // switched off at frame 20, no fading
    EXPECT_EQ(inner_->getPosition(), (Vec2{5, 5}));  // a held keyframe does not tween
}

TEST_F(TimelineTest, PictureKeyframesChangeTheShownFrame) {
    auto green = SpriteFrameCache::instance().getSpriteFrameByName("q_green.png");
    ASSERT_TRUE(green);  // the file's sheet was loaded with it
    timeline_->gotoFrameAndPause(24);
    EXPECT_FALSE(star_->isFrameDisplayed(*green));
    timeline_->gotoFrameAndPause(25);
    EXPECT_TRUE(star_->isFrameDisplayed(*green));
    // Jumping backwards must bring the old picture back, so the picture has to follow from the
    // frame shown and not only from keyframes passed on the way forward. The rectangle is checked
    // too, because a sheet frame shows only part of its texture.
    timeline_->gotoFrameAndPause(3);
    EXPECT_EQ(star_->getTexture()->getKey(), "pics/red.png");
    EXPECT_EQ(star_->getTextureRect(), (Rect{0, 0, 32, 32}));
}

TEST_F(TimelineTest, ALoopWrapsBackToTheStartFrame) {
    timeline_->play(10, 30, true);
    driver_.stepFrames(20);
    EXPECT_EQ(lastFrames_, 1);
    EXPECT_TRUE(timeline_->isPlaying());
    // The step that reaches frame 30 also wraps, so 30 is never seen here and one round takes 20
    // steps, not 21. After 5 more the frame is 15, a quarter of the way: x = 100 + 200/4 = 150.
    // Another 15 complete the second round.
    EXPECT_EQ(timeline_->getCurrentFrame(), 10);
    expectPosition({100, 0});
    driver_.stepFrames(5);
    EXPECT_EQ(timeline_->getCurrentFrame(), 15);
    expectPosition({150, 50});
    driver_.stepFrames(15);
    EXPECT_EQ(lastFrames_, 2);
    EXPECT_EQ(timeline_->getCurrentFrame(), 10);
}

TEST_F(TimelineTest, GotoFrameAndPauseShowsThatFrameAndHolds) {
    // With two arguments the range runs from the given frame to the end of the timeline.
    timeline_->play(0, false);
    driver_.stepFrames(3);
    timeline_->gotoFrameAndPause(20);
    EXPECT_FALSE(timeline_->isPlaying());
    expectPosition({200, 100});
    driver_.stepFrames(10);
    expectPosition({200, 100});
    // Resuming goes on from the frame jumped to, 20, and not from frame 3 where playing was
    // interrupted: five steps later it is at 25.
    timeline_->resume();
    driver_.stepFrames(5);
    EXPECT_EQ(timeline_->getCurrentFrame(), 25);
    expectPosition({250, 150});
}

TEST_F(TimelineTest, PauseStopsTimeUntilResumed) {
    timeline_->play(10, 30, false);
    driver_.stepFrames(5);
    timeline_->pause();
    // Thirty steps would be more than enough to finish the remaining 15 frames, so a pause that
    // let time through would show in the callback count.
    driver_.stepFrames(30);
    EXPECT_EQ(timeline_->getCurrentFrame(), 15);
    EXPECT_EQ(lastFrames_, 0);
    timeline_->resume();
    driver_.stepFrames(15);
    EXPECT_EQ(lastFrames_, 1);
}

TEST_F(TimelineTest, SpeedTwoHalvesTheTime) {
    // Set before play, so starting a range must not put the speed back to normal. Five steps then
    // cover 10 frames and reach 20, nine reach 28 and the tenth ends at 30.
    timeline_->setSpeed(2.0F);
    timeline_->play(10, 30, false);
    driver_.stepFrames(5);
    expectPosition({200, 100});
    driver_.stepFrames(4);
    EXPECT_EQ(lastFrames_, 0);
    driver_.step();
    EXPECT_EQ(lastFrames_, 1);
}

TEST_F(TimelineTest, PlayingFromAFrameRunsToTheDuration) {
    // The duration is 40, so ten frames remain although the star's last keyframe is at 30.
    timeline_->play(30, false);
    driver_.stepFrames(9);
    EXPECT_EQ(lastFrames_, 0);
    driver_.step();
    EXPECT_EQ(lastFrames_, 1);
    EXPECT_EQ(timeline_->getCurrentFrame(), 40);
    expectPosition({300, 200});  // past the last keyframe its value holds
}

TEST_F(TimelineTest, NamedEventsFireWhenTheirFrameIsReached) {
    std::vector<std::pair<std::string, int>> seen;  // event, step it fired in
    // Declared outside the loop because the callback reads it by reference to note the step in
    // which an event fires.
    int step = 0;
    timeline_->setFrameEventCallback(
        [&](const std::string& name, int /*frame*/) { seen.emplace_back(name, step); });
    timeline_->play(0, false);
    // Starting from frame 0, step n shows frame n, so the events must carry 20 and 30. The loop
    // runs past the end at 40 to show that neither fires twice.
    for (step = 1; step <= 45; ++step) {
        driver_.step();
    }
    const std::vector<std::pair<std::string, int>> expected = {{"hit", 20}, {"end", 30}};
    EXPECT_EQ(seen, expected);
}

TEST_F(TimelineTest, ALastFrameCallbackMayPlayAnotherRange) {
    // Replaces the fixture's callback, so it has to do the counting itself. It restarts only on
    // the first call; otherwise each finished range would start the next one.
    timeline_->setLastFrameCallback([this] {
        ++lastFrames_;
        if (lastFrames_ == 1) {
            timeline_->play(0, 10, false);
        }
    });
    timeline_->play(20, 30, false);
    driver_.stepFrames(10);
    EXPECT_EQ(lastFrames_, 1);
    // The first range is ending while the callback starts a new one. The stop that belongs to the
    // old range must not cancel it, so the timeline is playing and stands at the new start frame.
    EXPECT_TRUE(timeline_->isPlaying());
    EXPECT_EQ(timeline_->getCurrentFrame(), 0);
    driver_.stepFrames(10);
    EXPECT_EQ(lastFrames_, 2);
    expectPosition({100, 0});
}

TEST_F(TimelineTest, LoadTimelineGivesAFreshTimelineForAnotherCopy) {
    auto other = SceneReader::load("anim.csb");
    auto timeline = SceneReader::loadTimeline("anim.csb");
    ASSERT_TRUE(other);
    ASSERT_TRUE(timeline);
    driver_.scene()->addChild(other);
    // A timeline loaded on its own has no nodes yet; running it on the second copy is what ties it
    // to that tree.
    other->runAction(timeline);
    timeline->gotoFrameAndPause(30);
    EXPECT_EQ(other->findByPath("box/inner")->getPosition(), (Vec2{50, 50}));
    // The first copy stays on frame 0, where the first keyframe's value holds.
    EXPECT_EQ(inner_->getPosition(), (Vec2{5, 5}));
}

TEST_F(TimelineTest, RemovingTheRootStopsTheTimeline) {
    timeline_->play(0, true);
    driver_.stepFrames(3);
    // The fixture still holds the root, so it is leaving the scene that stops the timeline here,
    // not the node's destruction.
    root_->removeFromParent();
    driver_.stepFrames(3);
    EXPECT_EQ(timeline_->getTarget(), nullptr);
    // Three steps were played before the removal, and the three after it must not count.
    EXPECT_EQ(timeline_->getCurrentFrame(), 3);
}

// Does not load anim.csb, so the log holds no lines from a fixture load.
class TimelineFileTest : public SceneFileTest {};

TEST_F(TimelineFileTest, UnusableTimelinesGiveNullAndSayWhy) {
    // main.csb is a sound scene that loads elsewhere, yet asking it for a timeline still gives
    // null and a log line.
    for (const char* name : {"bad_timeline.csb", "bad_keyframe.csb", "main.csb", "broken.csb"}) {
        EXPECT_FALSE(SceneReader::loadTimeline(name)) << name;
        EXPECT_GE(countLogged(std::string("scene ") + name), 1) << name;
    }
    // The node tree of a file with a bad timeline still loads.
    auto loaded = SceneReader::loadWithTimeline("bad_keyframe.csb");
    EXPECT_TRUE(loaded.root);
    EXPECT_FALSE(loaded.timeline);
}

TEST_F(TimelineFileTest, TracksOfMissingNodesAreLoggedAndSkipped) {
    // The second track addresses the root by its own name. Its rotation goes from 0 to 60 in six
    // frames, so three steps give 30 even though the track before it has no node.
    auto loaded = SceneReader::loadFromText(
        R"({"root": {"name": "r"}, "timeline": {"tracks": [
            {"node": "ghost", "property": "rotation", "frames": [{"frame": 0, "value": 9}]},
            {"node": "r", "property": "rotation", "frames": [{"frame": 0, "value": 0},
                                                              {"frame": 6, "value": 60}]}]}})",
        "ghosts");
    ASSERT_TRUE(loaded.timeline);
    driver_.scene()->addChild(loaded.root);
    loaded.timeline->play(0, false);
    driver_.stepFrames(3);
    EXPECT_NEAR(loaded.root->getRotation(), 30.0F, 1e-3F);
    // One line after three steps: a missing node is reported once, not each time a frame is
    // applied.
    EXPECT_EQ(countLogged("no node 'ghost'"), 1);
}

TEST_F(TimelineFileTest, PictureKeyframesAlsoChangeImageViews) {
    auto loaded = SceneReader::loadFromText(
        R"({"root": {"name": "r", "children": [
              {"type": "imageView", "name": "icon", "picture": "pics/red.png"}]},
            "timeline": {"tracks": [{"node": "icon", "property": "picture", "frames": [
              {"frame": 0, "value": "pics/red.png"},
              {"frame": 4, "value": "pics/quadrants.png"}]}]}})",
        "images");
    ASSERT_TRUE(loaded.timeline);
    driver_.scene()->addChild(loaded.root);
    auto* icon = dynamic_cast<ImageView*>(loaded.root->getChildByName("icon"));
    ASSERT_NE(icon, nullptr);
    loaded.timeline->play(0, false);
    // Frame 3 must still show the first picture and frame 4 the second, since pictures switch
    // exactly on their keyframe.
    driver_.stepFrames(3);
    EXPECT_EQ(icon->getTextureName(), "pics/red.png");
    driver_.step();
    EXPECT_EQ(icon->getTextureName(), "pics/quadrants.png");
}

}  // namespace
}  // namespace kite::testing
