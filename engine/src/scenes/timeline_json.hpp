#pragma once
// The "timeline" section of a scene file.

#include <memory>
#include <string>

#include "json_values.hpp"
#include "kite/scenes/timeline.hpp"

namespace kite::scenes {

// Null, with `error` saying why, when the section is unusable.
std::shared_ptr<const TimelineData> parseTimeline(const Json& section, std::string& error);

}  // namespace kite::scenes
