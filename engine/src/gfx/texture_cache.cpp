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

#include "kite/base/log.hpp"
#include "kite/base/main_thread.hpp"
#include "kite/files/files.hpp"

namespace kite {
namespace {

TextureCache* gInstance = nullptr;

struct Decoded {
    std::shared_ptr<SDL_Surface> surface;
    std::string error;
};

// Runs on workers as well as on the main thread: touches nothing but Files and SDL_image.
Decoded decode(const std::string& name) {
    if (name.empty()) {
        return {nullptr, "empty name"};
    }
    std::optional<std::vector<std::uint8_t>> bytes = Files::instance().readBytes(name);
    if (!bytes) {
        return {nullptr, "file not found or unreadable"};
    }
    if (bytes->empty()) {
        return {nullptr, "file is empty"};
    }
    SDL_RWops* stream = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    SDL_Surface* surface = stream != nullptr ? IMG_Load_RW(stream, 1) : nullptr;
    if (surface == nullptr) {
        return {nullptr, std::string("not a readable picture (") + IMG_GetError() + ")"};
    }
    return {std::shared_ptr<SDL_Surface>(surface, &SDL_FreeSurface), {}};
}

}  // namespace

struct TextureCache::Shared {
    struct Job {
        std::string name;
        PixelFormat format;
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
    shared_->owner = this;
    const int count = std::clamp(workers, 1, 2);
    for (int i = 0; i < count; ++i) {
        workers_.emplace_back([shared = shared_] { workerLoop(shared); });
    }
    gInstance = this;
}

TextureCache::~TextureCache() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        shared_->jobs.clear();
    }
    shared_->wake.notify_all();
    for (auto& worker : workers_) {
        worker.join();
    }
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
        Decoded decoded = decode(job.name);
        runOnMainThread([shared, name = std::move(job.name), format = job.format,
                         surface = std::move(decoded.surface), error = std::move(decoded.error)] {
            if (shared->owner != nullptr) {
                shared->owner->completeAsync(name, surface, format, error);
            }
        });
    }
}

Ptr<Texture> TextureCache::addImage(std::string_view name, PixelFormat format) {
    if (Ptr<Texture> cached = getTextureForKey(name)) {
        return cached;
    }
    const std::string key(name);
    Decoded decoded = decode(key);
    if (!decoded.surface) {
        reportFailure(key, decoded.error);
        return nullptr;
    }
    return upload(key, decoded.surface.get(), format);
}

void TextureCache::addImageAsync(std::string name, LoadCallback callback, PixelFormat format) {
    auto waiting = waiting_.find(name);
    if (waiting != waiting_.end()) {
        // Already on its way: one decode serves every caller.
        waiting->second.push_back(std::move(callback));
        return;
    }
    waiting_[name].push_back(std::move(callback));
    if (getTextureForKey(name)) {
        // Never inline: callers may rely on the callback running after they return.
        runOnMainThread([shared = shared_, name, format] {
            if (shared->owner != nullptr) {
                shared->owner->completeAsync(name, nullptr, format, {});
            }
        });
        return;
    }
    {
        std::lock_guard lock(shared_->mutex);
        shared_->jobs.push_back(Shared::Job{std::move(name), format});
    }
    shared_->wake.notify_one();
}

void TextureCache::completeAsync(const std::string& name, std::shared_ptr<SDL_Surface> surface,
                                 PixelFormat format, const std::string& error) {
    auto waiting = waiting_.find(name);
    if (waiting == waiting_.end()) {
        return;
    }
    std::vector<LoadCallback> callbacks = std::move(waiting->second);
    waiting_.erase(waiting);

    Ptr<Texture> texture = getTextureForKey(name);
    if (!texture && surface) {
        texture = upload(name, surface.get(), format);
    } else if (!texture && error.empty()) {
        // It was cached when asked for but removed since.
        texture = addImage(name, format);
    } else if (!texture) {
        reportFailure(name, error);
    }
    for (auto& callback : callbacks) {
        if (callback) {
            callback(texture);
        }
    }
}

Ptr<Texture> TextureCache::upload(const std::string& name, SDL_Surface* surface,
                                  PixelFormat format) {
    Ptr<Texture> texture = Texture::createFromSurface(renderer_, surface, format, name);
    if (!texture) {
        reportFailure(name, "the renderer refused the picture");
        return nullptr;
    }
    textures_[name] = texture;
    return texture;
}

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

Ptr<Texture> TextureCache::getTextureForKey(std::string_view name) const {
    auto it = textures_.find(std::string(name));
    return it != textures_.end() ? it->second : nullptr;
}

void TextureCache::removeUnusedTextures() {
    std::erase_if(textures_, [](const auto& entry) { return entry.second->referenceCount() == 1; });
}

void TextureCache::removeTexture(std::string_view name) {
    textures_.erase(std::string(name));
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
