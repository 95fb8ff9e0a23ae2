#pragma once
// Reading members of a scene file without exceptions: a member of the wrong kind is treated
// as absent, so one bad property never stops a scene from loading.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "kite/base/math.hpp"

namespace kite::scenes {

using Json = nlohmann::json;

const Json* member(const Json& object, std::string_view key);
std::optional<float> floatMember(const Json& object, std::string_view key);
std::optional<int> intMember(const Json& object, std::string_view key);
std::optional<bool> boolMember(const Json& object, std::string_view key);
std::optional<std::string> stringMember(const Json& object, std::string_view key);
// [x, y] or {"x": .., "y": ..}.
std::optional<Vec2> vec2Member(const Json& object, std::string_view key);
std::optional<Size> sizeMember(const Json& object, std::string_view key);
// [r, g, b] with 0..255 channels.
std::optional<Color3B> colorMember(const Json& object, std::string_view key);
// [r, g, b] or [r, g, b, a]; alpha 255 when left out.
std::optional<Color4B> color4Member(const Json& object, std::string_view key);
// [x, y, width, height].
std::optional<Rect> rectMember(const Json& object, std::string_view key);
// A picture or file name that must stay inside the asset tree; logs and gives nullopt for
// one that does not.
std::optional<std::string> assetMember(const Json& object, std::string_view key,
                                       std::string_view context);

}  // namespace kite::scenes
