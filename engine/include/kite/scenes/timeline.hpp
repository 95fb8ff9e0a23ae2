#pragma once
// Timeline animations of a scene file: keyframes per node at 60 frames per second, played on
// the scene's root node as an action. Values between keyframes are linear; a keyframe with
// tween off holds its value until the next one. Frame positions are counted in whole steps
// of the stepped clock, so playing frames 10 to 30 takes exactly 20/60 s at speed 1.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kite/base/ref.hpp"
#include "kite/core/action.hpp"

namespace kite {

class Node;

inline constexpr double kTimelineFps = 60.0;

enum class TimelineProperty { Position, Scale, Rotation, Opacity, Visible, Color, Picture };

struct Keyframe {
    int frame = 0;
    // Position and scale use two numbers, colour three, the rest one; pictures use `picture`.
    std::array<float, 3> number{};
    std::string picture;
    bool tween = true;
};

struct TimelineTrack {
    // The node: a name searched below the root, a path of names ("panel/title"), or empty
    // for the root itself.
    std::string node;
    TimelineProperty property = TimelineProperty::Position;
    std::vector<Keyframe> frames;  // sorted by frame
};

struct TimelineEvent {
    int frame = 0;
    std::string name;
};

struct TimelineData {
    int duration = 0;  // frames; the last keyframe when not given
    std::vector<TimelineTrack> tracks;
    std::vector<TimelineEvent> events;  // sorted by frame
};

class Timeline : public Action {
  public:
    using LastFrameCallback = std::function<void()>;
    using FrameEventCallback = std::function<void(const std::string& name, int frame)>;

    explicit Timeline(std::shared_ptr<const TimelineData> data);
    static Ptr<Timeline> create(std::shared_ptr<const TimelineData> data);

    // From `startFrame` to the duration.
    void play(int startFrame, bool loop);
    // From `startFrame` to `endFrame`; a loop wraps back to `startFrame`.
    void play(int startFrame, int endFrame, bool loop);
    void gotoFrameAndPause(int frame);
    void gotoFrameAndPlay(int frame) { play(frame, loop_); }
    void pause() { playing_ = false; }
    void resume();
    bool isPlaying() const { return playing_; }
    bool isLooping() const { return loop_; }

    // Time scale of this timeline (2 plays twice as fast).
    void setSpeed(float speed) { speed_ = speed > 0.0F ? speed : 0.0F; }
    float getSpeed() const { return speed_; }

    // In frames.
    int getDurationInFrames() const { return data_->duration; }
    int getStartFrame() const { return start_; }
    int getEndFrame() const { return end_; }
    // The whole frame shown now.
    int getCurrentFrame() const;
    // The frame position including the part between frames.
    double getFramePosition() const { return position_; }

    // Called each time playback reaches the end frame (every pass when looping).
    void setLastFrameCallback(LastFrameCallback callback) { onLastFrame_ = std::move(callback); }
    // Called when playback reaches a named event's frame.
    void setFrameEventCallback(FrameEventCallback callback) { onEvent_ = std::move(callback); }

    const TimelineData& data() const { return *data_; }

    void startWithTarget(Node* target) override;
    // Runs for as long as the node does; a timeline that reached its end waits to be played
    // again.
    double step(double dt) override;
    void stop() override;
    Ptr<Action> clone() const override;

  private:
    void apply();
    void applyTrack(std::size_t index);
    Node* trackNode(std::size_t index);
    // Events with frames in (from, to]; and those at `from` too when `inclusive`.
    void fireEvents(double from, double to, bool inclusive);
    void finishPass();

    std::shared_ptr<const TimelineData> data_;
    std::vector<WeakPtr<Node>> nodes_;        // resolved per track
    std::vector<std::string> shownPictures_;  // per track, to set a picture only on change
    double position_ = 0.0;
    int start_ = 0;
    int end_ = 0;
    float speed_ = 1.0F;
    bool playing_ = false;
    bool loop_ = false;
    unsigned playId_ = 0;  // changes with every play or goto, even from callbacks
    LastFrameCallback onLastFrame_;
    FrameEventCallback onEvent_;
};

}  // namespace kite
