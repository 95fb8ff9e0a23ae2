/*
 * Turns named pictures into textures and keeps them under their name and pixel format. addImage
 * does all the work on the calling thread. addImageAsync queues a job that a worker decodes, after
 * which completeAsync uploads the result on the main thread and answers everyone waiting for that
 * key. The mutex guards just the job queue and the stop flag, and the workers never touch the maps
 * of textures, waiting callbacks and failures. Workers and posted completions hold Shared
 * themselves, so a completion that runs after the cache is gone finds no owner and does nothing.
 */
#include "kite/gfx/texture_cache.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "kite/base/heap.hpp"
#include "kite/base/log.hpp"
#include "kite/base/main_thread.hpp"
#include "kite/core/director.hpp"
#include "kite/core/view.hpp"
#include "kite/files/files.hpp"
#include "kite/gfx/picture_prefetch.hpp"
#include "kite/gfx/sprite_frame_cache.hpp"
#include "picture_prep.hpp"

namespace kite {
namespace {

// The most recently built cache, not owned. The destructor clears it only while it still points at
// that same cache, so destroying an older one leaves a newer one reachable.
TextureCache* gInstance = nullptr;

// Runs on workers as well as on the main thread: touches nothing but Files and SDL.
detail::PreparedPicture decode(const std::string& name, float scale, std::uint32_t target) {
    detail::PreparedPicture result;
    if (name.empty()) {
        result.error = "empty name";
        return result;
    }
    if (std::shared_ptr<SDL_Surface> early = detail::takePrefetched(name)) {
        return detail::preparePicture(std::move(early), scale, target);
    }
    std::optional<std::vector<std::uint8_t>> bytes = Files::instance().readBytes(name);
    if (!bytes) {
        result.error = "file not found or unreadable";
        return result;
    }
    if (bytes->empty()) {
        result.error = "file is empty";
        return result;
    }
    // The stream reads straight from the vector without a copy, so bytes must stay alive until
    // IMG_Load_RW returns. The argument 1 makes that call close the stream, on failure too.
    SDL_RWops* stream = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    SDL_Surface* surface = stream != nullptr ? IMG_Load_RW(stream, 1) : nullptr;
    if (surface == nullptr) {
        result.error = std::string("not a readable picture (") + IMG_GetError() + ")";
        return result;
    }
    bytes.reset();  // the file's bytes are not needed past decoding
    return detail::preparePicture(std::shared_ptr<SDL_Surface>(surface, &SDL_FreeSurface), scale,
                                  target);
}

}  // namespace

struct TextureCache::Prepared : detail::PreparedPicture {};

struct TextureCache::Shared {
    struct Job {
        Key key;
        float scale = 1.0F;
        std::uint32_t target = 0;  // SDL pixel format to store
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool stopping = false;
    // Read and written on the main thread only: posted completions check it before use.
    TextureCache* owner = nullptr;
};

TextureCache::TextureCache(Renderer& renderer, int workers)
    : renderer_(renderer), shared_(std::make_shared<Shared>()) {
    // Loading the decoders up front keeps their one-time set-up off the workers.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    // A full-size picture is megabytes that are needed only until it is shrunk and uploaded.
    mapLargeBlocksFromTheSystem(std::size_t{1} << 20U);
    shared_->owner = this;
    // At least one worker, or queued jobs would never run, and at most two: 0 becomes 1 and 8
    // becomes 2.
    const int count = std::clamp(workers, 1, 2);
    for (int i = 0; i < count; ++i) {
        workers_.emplace_back([shared = shared_] { workerLoop(shared); });
    }
    gInstance = this;
}

TextureCache::~TextureCache() {
    {
        // The flag changes under the lock so that a worker about to sleep cannot miss the wake-up.
        // Jobs not yet started are dropped, while one being decoded is finished before join
        // returns.
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        shared_->jobs.clear();
    }
    shared_->wake.notify_all();
    for (auto& worker : workers_) {
        worker.join();
    }
    // From here on, queued completions do nothing, so callbacks still in waiting_ are never
    // called.
    shared_->owner = nullptr;
    if (gInstance == this) {
        gInstance = nullptr;
    }
}

TextureCache* TextureCache::getInstance() {
    return gInstance;
}

void TextureCache::workerLoop(const std::shared_ptr<Shared>& shared) {
    for (;;) {
        Shared::Job job;
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&] { return shared->stopping || !shared->jobs.empty(); });
            if (shared->stopping) {
                return;
            }
            job = std::move(shared->jobs.front());
            shared->jobs.pop_front();
        }
        // Decoding runs outside the lock, so new jobs can be queued and another worker can take
        // one meanwhile.
        Prepared prepared{decode(job.key.name, job.scale, job.target)};
        runOnMainThread([shared, key = std::move(job.key), prepared = std::move(prepared)] {
            if (shared->owner != nullptr) {
                shared->owner->completeAsync(key, prepared);
            }
        });
    }
}

float TextureCache::pictureScale() const {
    if (scaleOverride_ > 0.0F) {
        return scaleOverride_;
    }
    Director* director = Director::getInstance();
    return director != nullptr ? director->getView().getScale() : 1.0F;
}

Ptr<Texture> TextureCache::addImage(std::string_view name, PixelFormat format) {
    // The lookup does not consider the scale: a cached picture comes back at the scale it was
    // loaded with.
    if (Ptr<Texture> cached = getTextureForKey(name, format)) {
        return cached;
    }
    Key key{std::string(name), format};
    const std::uint32_t target = sdlPixelFormat(Texture::storedFormat(renderer_, format));
    Prepared prepared{decode(key.name, pictureScale(), target)};
    if (!prepared.surface) {
        reportFailure(key.name, prepared.error);
        return nullptr;
    }
    return upload(key, prepared);
}

void TextureCache::addImageAsync(std::string name, LoadCallback callback, PixelFormat format) {
    Key key{std::move(name), format};
    auto waiting = waiting_.find(key);
    if (waiting != waiting_.end()) {
        // Already on its way: one decode serves every caller.
        waiting->second.push_back(std::move(callback));
        return;
    }
    // Registered before the cache check, so later calls for this key join the entry even when only
    // a posted completion is outstanding.
    waiting_[key].push_back(std::move(callback));
    if (getTextureForKey(key.name, format)) {
        // Never inline: callers may rely on the callback running after they return.
        runOnMainThread([shared = shared_, key] {
            if (shared->owner != nullptr) {
                shared->owner->completeAsync(key, Prepared{});
            }
        });
        return;
    }
    const std::uint32_t target = sdlPixelFormat(Texture::storedFormat(renderer_, format));
    {
        std::lock_guard lock(shared_->mutex);
        // The scale is read here because workers must not touch the Director. A later change of
        // scale does not affect this job.
        shared_->jobs.push_back(Shared::Job{std::move(key), pictureScale(), target});
    }
    shared_->wake.notify_one();
}

void TextureCache::completeAsync(const Key& key, const Prepared& prepared) {
    auto waiting = waiting_.find(key);
    if (waiting == waiting_.end()) {
        return;
    }
    // Taken out before any callback runs: a callback may ask for the same key again, which then
    // starts a fresh entry instead of growing the list being walked.
    std::vector<LoadCallback> callbacks = std::move(waiting->second);
    waiting_.erase(waiting);

    // addImage may have loaded the picture while the worker was decoding it; the cached texture
    // then wins and the decoded surface is dropped. After a failure the callbacks still run, with
    // a null texture.
    Ptr<Texture> texture = getTextureForKey(key.name, key.format);
    if (!texture && prepared.surface) {
        texture = upload(key, prepared);
    } else if (!texture && prepared.error.empty()) {
        // It was cached when asked for but removed since.
        texture = addImage(key.name, key.format);
    } else if (!texture) {
        reportFailure(key.name, prepared.error);
    }
    for (auto& callback : callbacks) {
        if (callback) {
            callback(texture);
        }
    }
}

Ptr<Texture> TextureCache::upload(const Key& key, const Prepared& prepared) {
    Ptr<Texture> texture = Texture::createFromSurface(renderer_, prepared.surface.get(), key.format,
                                                      key.name, prepared.info);
    if (!texture) {
        reportFailure(key.name, "the renderer refused the picture");
        return nullptr;
    }
    textures_[key] = texture;
    return texture;
}

// Lists and logs a name once, whatever the format, until clearFailedLookups. It does not block
// further attempts: the next addImage reads the file again and stays quiet if that fails too.
void TextureCache::reportFailure(const std::string& name, const std::string& why) {
    if (failedSet_.insert(name).second) {
        failed_.push_back(name);
        log("cannot load picture %s: %s", name.c_str(), why.c_str());
    }
}

void TextureCache::clearFailedLookups() {
    failedSet_.clear();
    failed_.clear();
}

Ptr<Texture> TextureCache::getTextureForKey(std::string_view name, PixelFormat format) const {
    auto it = textures_.find(Key{std::string(name), format});
    return it != textures_.end() ? it->second : nullptr;
}

void TextureCache::removeUnusedTextures() {
    SpriteFrameCache& frames = SpriteFrameCache::instance();
    const std::unordered_map<const Texture*, int> idleFrames = frames.idleFramesPerTexture();
    std::erase_if(textures_, [&](const auto& entry) {
        const Texture* texture = entry.second.get();
        const auto idle = idleFrames.find(texture);
        const int held = idle != idleFrames.end() ? idle->second : 0;
        // One reference is the cache's own, and held more come from idle sprite frames. With 3
        // idle frames a count of 4 means unused, while 5 means there is another holder.
        if (texture->referenceCount() != 1 + held) {
            return false;  // a node, an action or the game still uses it
        }
        if (held > 0) {
            frames.removeSpriteFramesFromTexture(texture);
        }
        return true;
    });
}

void TextureCache::removeTexture(std::string_view name) {
    // One name can be cached in several formats, so every entry is compared instead of looking up
    // a single key.
    std::erase_if(textures_, [&](const auto& entry) { return entry.first.name == name; });
}

void TextureCache::removeAll() {
    textures_.clear();
}

const Ptr<Texture>& TextureCache::placeholder() {
    if (!placeholder_) {
        placeholder_ = Texture::createPlaceholder(renderer_);
    }
    return placeholder_;
}

}  // namespace kite
