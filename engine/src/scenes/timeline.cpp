/*
 * Plays keyframe tracks on nodes found by name from a target. step() turns elapsed time into a
 * frame position, apply() sets each track's value for that position, and fireEvents() reports the
 * events passed on the way. The keyframe data is shared and constant, while the position and the
 * nodes found belong to each timeline. Until startWithTarget() has run, keyframes have no effect.
 * Callbacks may call back into the timeline, so step() compares playId_ around them.
 */
#include "kite/scenes/timeline.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kite/base/log.hpp"
#include "kite/core/node.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/gfx/sprite_frame_cache.hpp"
#include "kite/ui/image_view.hpp"

namespace kite {
namespace {

// Stepped frames add up to whole frames only within float rounding; a position this close
// below a frame counts as having reached it.
constexpr double kFrameSlack = 1e-4;

std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0F, 255.0F)));
}

void applyPicture(Node& node, const std::string& picture) {
    if (auto* image = dynamic_cast<ImageView*>(&node)) {
        image->loadTexture(picture);
        return;
    }
    auto* sprite = dynamic_cast<Sprite*>(&node);
    if (sprite == nullptr) {
        log("timeline: node %s shows no picture; picture keyframe ignored", node.getName().c_str());
        return;
    }
    // A cached frame of that name wins; otherwise the name is taken as a texture.
    if (auto frame = SpriteFrameCache::instance().getSpriteFrameByName(picture)) {
        sprite->setSpriteFrame(frame);
    } else {
        sprite->setTexture(picture);
    }
}

void applyNumbers(Node& node, TimelineProperty property, const std::array<float, 3>& v) {
    switch (property) {
        case TimelineProperty::Position:
            node.setPosition(v[0], v[1]);
            break;
        case TimelineProperty::Scale:
            node.setScale(v[0], v[1]);
            break;
        case TimelineProperty::Rotation:
            node.setRotation(v[0]);
            break;
        case TimelineProperty::Opacity:
            node.setOpacity(toByte(v[0]));
            break;
        case TimelineProperty::Visible:
            node.setVisible(v[0] != 0.0F);
            break;
        case TimelineProperty::Color:
            node.setColor({toByte(v[0]), toByte(v[1]), toByte(v[2])});
            break;
        case TimelineProperty::Picture:
            break;
    }
}

// These two hold their value until the next keyframe, as there is nothing between two pictures or
// between shown and hidden.
bool interpolates(TimelineProperty property) {
    return property != TimelineProperty::Visible && property != TimelineProperty::Picture;
}

}  // namespace

// Null data is replaced by an empty set, so data_ can be used without checks. end_ reads data_,
// which therefore has to be declared before it.
Timeline::Timeline(std::shared_ptr<const TimelineData> data)
    : data_(data ? std::move(data) : std::make_shared<const TimelineData>()),
      end_(data_->duration) {}

Ptr<Timeline> Timeline::create(std::shared_ptr<const TimelineData> data) {
    return make<Timeline>(std::move(data));
}

void Timeline::play(int startFrame, bool loop) {
    play(startFrame, data_->duration, loop);
}

void Timeline::play(int startFrame, int endFrame, bool loop) {
    // A range is never negative or reversed: play(10, 5, false) covers frame 10 alone.
    start_ = std::max(0, startFrame);
    end_ = std::max(start_, endFrame);
    loop_ = loop;
    position_ = start_;
    playing_ = true;
    // Tells a step() that is in the middle of a callback that playback was changed under it.
    ++playId_;
    apply();
    // Later steps leave out their starting point, so an event on the first frame has to be fired
    // here.
    fireEvents(start_, start_, true);
}

// Shows the frame without firing events, and does not limit it to the current end.
void Timeline::gotoFrameAndPause(int frame) {
    position_ = std::max(0, frame);
    playing_ = false;
    ++playId_;
    apply();
}

void Timeline::resume() {
    // At the end of a pass that does not loop there is nothing left to play, so the timeline stays
    // stopped.
    if (loop_ || position_ < end_ - kFrameSlack) {
        playing_ = true;
    }
}

int Timeline::getCurrentFrame() const {
    // A position of 9.99995 reads as frame 10, not 9.
    return static_cast<int>(std::floor(position_ + kFrameSlack));
}

void Timeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    nodes_.assign(data_->tracks.size(), WeakPtr<Node>());
    shownPictures_.assign(data_->tracks.size(), std::string());
    for (std::size_t i = 0; i < data_->tracks.size(); ++i) {
        // Looks each node up early so a missing one is logged here, not on every step. apply()
        // keeps searching, so a node added later is still picked up.
        if (trackNode(i) == nullptr) {
            log("timeline: no node '%s' below %s; its keyframes are ignored",
                data_->tracks[i].node.c_str(), target->getName().c_str());
        }
    }
    apply();
}

// Returns kRunning even when a pass is over, so the action stays attached and can be played again.
double Timeline::step(double dt) {
    if (!playing_ || wasStopped()) {
        return kRunning;
    }
    const double previous = position_;
    position_ += dt * kTimelineFps * static_cast<double>(speed_);
    if (position_ < end_ - kFrameSlack) {
        apply();
        fireEvents(previous, position_, false);
        return kRunning;
    }
    // The overshoot is kept for looping; it is zero when the position stopped just short of the
    // end within the slack.
    const double beyond = std::max(0.0, position_ - end_);
    position_ = end_;
    apply();
    const unsigned id = playId_;
    fireEvents(previous, end_, false);
    if (id != playId_ || wasStopped()) {
        return kRunning;  // an event callback took over
    }
    finishPass();
    // A callback that played, paused or stopped the timeline has the last word.
    if (id != playId_ || wasStopped() || !playing_) {
        return kRunning;
    }
    // An empty range would divide by zero in fmod. With frames 0 to 30 and a position of 33.5, the
    // overshoot of 3.5 becomes the new position.
    if (loop_ && end_ > start_) {
        position_ = start_ + std::fmod(beyond, static_cast<double>(end_ - start_));
        apply();
        fireEvents(start_, position_, true);
    } else {
        playing_ = false;
    }
    return kRunning;
}

void Timeline::finishPass() {
    if (onLastFrame_) {
        // A copy: the callback may replace itself.
        LastFrameCallback callback = onLastFrame_;
        callback();
    }
}

void Timeline::stop() {
    playing_ = false;
    // With the list empty, trackNode() finds nothing, so a stopped timeline no longer changes any
    // node.
    nodes_.clear();
    Action::stop();
}

// The copy shares the keyframes and takes over speed and callbacks; it looks up its own nodes when
// it gets a target.
Ptr<Action> Timeline::clone() const {
    auto copy = make<Timeline>(data_);
    copy->speed_ = speed_;
    copy->onLastFrame_ = onLastFrame_;
    copy->onEvent_ = onEvent_;
    return copy;
}

void Timeline::fireEvents(double from, double to, bool inclusive) {
    if (!onEvent_) {
        return;
    }
    for (const TimelineEvent& event : data_->events) {
        const double f = event.frame;
        // Leaving out `from` keeps an event from firing twice: a step from 4.2 to 6 fires 5 and 6,
        // and the next one starts after 6. The same slack on both bounds gives that result for
        // 5.99995 too.
        const bool after = inclusive ? f >= from - kFrameSlack : f > from + kFrameSlack;
        if (after && f <= to + kFrameSlack) {
            // Called through a copy, since the callback may replace itself while it runs.
            FrameEventCallback callback = onEvent_;
            callback(event.name, event.frame);
        }
    }
}

Node* Timeline::trackNode(std::size_t index) {
    if (target_ == nullptr || index >= nodes_.size()) {
        return nullptr;
    }
    // The weak pointer turns null when the node is destroyed, and the search below then runs
    // again.
    if (Node* cached = nodes_[index].get()) {
        return cached;
    }
    const std::string& name = data_->tracks[index].node;
    Node* found = nullptr;
    if (name.empty() || name == target_->getName()) {
        found = target_;
    } else if (name.find('/') != std::string::npos) {
        found = target_->findByPath(name);
    } else {
        found = target_->findDescendantByName(name);
    }
    nodes_[index] = WeakPtr<Node>(found);
    return found;
}

void Timeline::apply() {
    for (std::size_t i = 0; i < data_->tracks.size(); ++i) {
        applyTrack(i);
    }
}

void Timeline::applyTrack(std::size_t index) {
    const TimelineTrack& track = data_->tracks[index];
    Node* node = trackNode(index);
    if (node == nullptr || track.frames.empty()) {
        return;
    }
    const double at = position_ + kFrameSlack;
    // Finds the first keyframe after the position, which requires frames in ascending order. With
    // keyframes at 0, 10 and 20 and a position of 12, `next` is 20 and `held` is 10; before the
    // first keyframe, the first one is held.
    auto next = std::upper_bound(track.frames.begin(), track.frames.end(), at,
                                 [](double pos, const Keyframe& k) { return pos < k.frame; });
    const Keyframe& held = next == track.frames.begin() ? *next : *(next - 1);
    if (track.property == TimelineProperty::Picture) {
        // Remembering the last picture avoids setting it again on every step.
        if (held.picture != shownPictures_[index]) {
            shownPictures_[index] = held.picture;
            applyPicture(*node, held.picture);
        }
        return;
    }
    if (next == track.frames.begin() || next == track.frames.end() || !held.tween ||
        !interpolates(track.property)) {
        applyNumbers(*node, track.property, held.number);
        return;
    }
    // `next` lies strictly after `held`, so the divisor is not zero. Between frames 10 and 20,
    // position 12.5 gives t = 0.25, and a value going from 0 to 8 becomes 2. The slack can place
    // the position just below `held`, so the clamp keeps t from going negative.
    const float t = static_cast<float>((position_ - held.frame) / (next->frame - held.frame));
    std::array<float, 3> value{};
    for (std::size_t k = 0; k < value.size(); ++k) {
        value[k] = held.number[k] + (next->number[k] - held.number[k]) * std::clamp(t, 0.0F, 1.0F);
    }
    applyNumbers(*node, track.property, value);
}

}  // namespace kite
