/*
 * Keeps sprite frames under their names in one process-wide map and shares them by reference.
 * Removing an entry drops the cache's reference alone, so a frame held elsewhere lives on.
 */
#include "kite/gfx/sprite_frame_cache.hpp"

#include <utility>

namespace kite {

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache cache;
    return cache;
}

// A name already present gets the new frame. Null is refused, which lets the methods below use
// stored frames unchecked.
void SpriteFrameCache::addSpriteFrame(Ptr<SpriteFrame> frame, std::string_view name) {
    if (!frame) {
        return;
    }
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        it->second = std::move(frame);
    } else {
        frames_.emplace(std::string(name), std::move(frame));
    }
}

Ptr<SpriteFrame> SpriteFrameCache::getSpriteFrameByName(std::string_view name) const {
    auto it = frames_.find(name);
    return it != frames_.end() ? it->second : nullptr;
}

bool SpriteFrameCache::hasSpriteFrame(std::string_view name) const {
    return frames_.find(name) != frames_.end();
}

void SpriteFrameCache::removeSpriteFrameByName(std::string_view name) {
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        frames_.erase(it);
    }
}

void SpriteFrameCache::removeSpriteFramesFromTexture(const Texture* texture) {
    std::erase_if(frames_,
                  [&](const auto& entry) { return entry.second->getTexture() == texture; });
}

std::unordered_map<const Texture*, int> SpriteFrameCache::idleFramesPerTexture() const {
    std::unordered_map<const Texture*, int> counts;
    for (const auto& [name, frame] : frames_) {
        // A count of 1 means that the cache is the sole holder. With five cached frames of a
        // texture, two of them in use, the result is 3; textures without idle frames are absent.
        if (frame->referenceCount() == 1 && frame->getTexture()) {
            ++counts[frame->getTexture().get()];
        }
    }
    return counts;
}

void SpriteFrameCache::removeAll() {
    frames_.clear();
}

}  // namespace kite
