#pragma once
// Sprite frames by name (the names sprite sheets give their pictures). Sprite::create(name)
// looks here first. Main thread only. Frames keep their textures alive: clear the cache (or
// remove a sheet's frames) before the renderer goes away.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kite/base/ref.hpp"
#include "kite/gfx/sprite_frame.hpp"

namespace kite {

class SpriteFrameCache {
  public:
    static SpriteFrameCache& instance();

    // Adds or replaces the frame of that name.
    void addSpriteFrame(Ptr<SpriteFrame> frame, std::string_view name);
    // Null when no frame has that name.
    Ptr<SpriteFrame> getSpriteFrameByName(std::string_view name) const;
    bool hasSpriteFrame(std::string_view name) const;

    void removeSpriteFrameByName(std::string_view name);
    // Every frame cut from this texture (a sheet being unloaded).
    void removeSpriteFramesFromTexture(const Texture* texture);
    void removeAll();
    // For each texture, how many of its frames nothing but this cache holds.
    std::unordered_map<const Texture*, int> idleFramesPerTexture() const;
    std::size_t size() const { return frames_.size(); }

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, Ptr<SpriteFrame>, Hash, std::equal_to<>> frames_;
};

}  // namespace kite
