/*
 * Turns a timeline section into TimelineData from the top down: parseTimeline gives each entry of
 * the tracks list to readTrack, which converts keyframes through frameOf and readValue, and then
 * passes the section to readEvents. When either of those two returns false it has already written
 * the error text, and parseTimeline returns null, so a caller gets a complete timeline or none.
 * Tracks are read before the duration because the latest keyframe met on the way is the fallback
 * length.
 */
#include "timeline_json.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "kite/gfx/sprite_sheet.hpp"

namespace kite::scenes {
namespace {

// About five hours at 60 frames per second; larger numbers are a broken file.
constexpr int kMaxFrame = 1'000'000;

std::optional<TimelineProperty> propertyNamed(const std::string& name) {
    static const std::pair<const char*, TimelineProperty> kNames[] = {
        {"position", TimelineProperty::Position}, {"scale", TimelineProperty::Scale},
        {"rotation", TimelineProperty::Rotation}, {"opacity", TimelineProperty::Opacity},
        {"visible", TimelineProperty::Visible},   {"color", TimelineProperty::Color},
        {"picture", TimelineProperty::Picture},
    };
    for (const auto& [text, property] : kNames) {
        if (name == text) {
            return property;
        }
    }
    return std::nullopt;
}

// A bare number fills all three slots, so a scale of 2 becomes {2, 2, 2}, while [2, 3] with a
// count of 2 writes two slots and leaves the third as it was. With a count of 1 an array is
// refused, even [2]. On failure `out` may be half written, so the caller must drop the keyframe.
bool readNumbers(const Json& value, std::size_t count, std::array<float, 3>& out) {
    if (count == 1 || (value.is_number() && count == 2)) {
        // A single number: rotation, opacity, or a uniform scale.
        if (!value.is_number()) {
            return false;
        }
        out.fill(value.get<float>());
        return true;
    }
    if (!value.is_array() || value.size() != count) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!value[i].is_number()) {
            return false;
        }
        out[i] = value[i].get<float>();
    }
    return true;
}

// The property decides which field of the key is filled: `picture` for Picture, `number` for the
// others, with Visible stored as 1 or 0 in every slot. A value of the wrong JSON type gives false,
// and readTrack supplies the message.
bool readValue(const Json& value, TimelineProperty property, Keyframe& key) {
    switch (property) {
        case TimelineProperty::Position:
        case TimelineProperty::Scale:
            return readNumbers(value, 2, key.number);
        case TimelineProperty::Rotation:
        case TimelineProperty::Opacity:
            return readNumbers(value, 1, key.number);
        case TimelineProperty::Color:
            return readNumbers(value, 3, key.number);
        case TimelineProperty::Visible:
            if (!value.is_boolean()) {
                return false;
            }
            key.number.fill(value.get<bool>() ? 1.0F : 0.0F);
            return true;
        case TimelineProperty::Picture:
            if (!value.is_string() || !isSafeAssetName(value.get<std::string>())) {
                return false;
            }
            key.picture = value.get<std::string>();
            return true;
    }
    return false;
}

// Both ends are allowed, 0 and kMaxFrame. Keyframes and events share this check, so neither can
// lie at a negative frame or past the limit.
std::optional<int> frameOf(const Json& object) {
    auto frame = intMember(object, "frame");
    if (!frame || *frame < 0 || *frame > kMaxFrame) {
        return std::nullopt;
    }
    return frame;
}

bool readTrack(const Json& desc, TimelineTrack& track, std::string& error) {
    auto property = propertyNamed(stringMember(desc, "property").value_or(""));
    const Json* frames = member(desc, "frames");
    if (!property || frames == nullptr || !frames->is_array()) {
        error = "a track needs a known property and a frames list";
        return false;
    }
    track.node = stringMember(desc, "node").value_or("");
    // Set before the loop, since readValue needs the property to know which shape of value to
    // expect.
    track.property = *property;
    for (const Json& f : *frames) {
        Keyframe key;
        auto frame = frameOf(f);
        const Json* value = member(f, "value");
        if (!frame || value == nullptr || !readValue(*value, track.property, key)) {
            error = "track of '" + track.node + "' has a keyframe without a frame or value";
            return false;
        }
        key.frame = *frame;
        key.tween = boolMember(f, "tween").value_or(true);
        track.frames.push_back(std::move(key));
    }
    // The file may list keyframes in any order: 30, 0, 10 becomes 0, 10, 30. parseTimeline relies
    // on this when it takes the back of the list as the track's latest frame. Stable sorting keeps
    // two keyframes on the same frame in file order.
    std::stable_sort(track.frames.begin(), track.frames.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.frame < b.frame; });
    return true;
}

// Events are optional, so a section without them succeeds, but a single bad entry fails the whole
// timeline. Event frames do not count towards the fallback duration: with a last keyframe at 30
// and an event at 50, it stays 30.
bool readEvents(const Json& section, TimelineData& data, std::string& error) {
    const Json* events = member(section, "events");
    if (events == nullptr) {
        return true;
    }
    if (!events->is_array()) {
        error = "events is not a list";
        return false;
    }
    for (const Json& e : *events) {
        auto frame = frameOf(e);
        auto name = stringMember(e, "name");
        if (!frame || !name) {
            error = "an event needs a frame and a name";
            return false;
        }
        data.events.push_back({*frame, *name});
    }
    std::stable_sort(
        data.events.begin(), data.events.end(),
        [](const TimelineEvent& a, const TimelineEvent& b) { return a.frame < b.frame; });
    return true;
}

}  // namespace

std::shared_ptr<const TimelineData> parseTimeline(const Json& section, std::string& error) {
    const Json* tracks = member(section, "tracks");
    if (tracks == nullptr || !tracks->is_array()) {
        error = "the timeline has no tracks list";
        return nullptr;
    }
    auto data = std::make_shared<TimelineData>();
    int last = 0;
    for (const Json& desc : *tracks) {
        TimelineTrack track;
        if (!readTrack(desc, track, error)) {
            return nullptr;
        }
        // A track with an empty frames list is accepted and kept, but it has no back element to
        // read.
        if (!track.frames.empty()) {
            last = std::max(last, track.frames.back().frame);
        }
        data->tracks.push_back(std::move(track));
    }
    if (!readEvents(section, *data, error)) {
        return nullptr;
    }
    const Json* duration = member(section, "duration");
    // Presence is tested apart from the conversion, so a duration of the wrong type is an error
    // and not a silent fallback. A given duration wins over the keyframes: 20 stays 20 even when
    // the last keyframe is at 30.
    if (duration != nullptr) {
        auto frames = intMember(section, "duration");
        if (!frames || *frames < 0 || *frames > kMaxFrame) {
            error = "duration is not a frame count";
            return nullptr;
        }
        data->duration = *frames;
    } else {
        data->duration = last;
    }
    return data;
}

}  // namespace kite::scenes
