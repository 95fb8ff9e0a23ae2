#pragma once
// Pictures by name, decoded once and shared. Names are looked up through kite::Files. A
// picture that cannot be read or decoded gives one log line per name and a null texture;
// drawables then show placeholder() so the screen tells what is missing.
//
// The application owns one cache; while it lives, getInstance() returns it. Main thread only,
// except for the decoding workers it runs itself.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kite/base/ref.hpp"
#include "kite/core/texture.hpp"

namespace kite {

class Renderer;

class TextureCache {
  public:
    using LoadCallback = std::function<void(Ptr<Texture>)>;

    // `workers`: decoding threads for addImageAsync (clamped to 1..2).
    explicit TextureCache(Renderer& renderer, int workers = 2);
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    // Joins the workers; loads still in flight are dropped without calling back.
    ~TextureCache();

    // The cache of the running application, or null.
    static TextureCache* getInstance();

    // Loads now (or returns the cached texture); null on failure.
    Ptr<Texture> addImage(std::string_view name, PixelFormat format = PixelFormat::RGBA8888);
    // Reads and decodes on a worker; the upload and the callback happen on the main thread
    // on a later frame (through MainThreadQueue), in the order the decodes finish. A picture
    // that fails calls back with null. A cached name calls back on the next frame.
    void addImageAsync(std::string name, LoadCallback callback,
                       PixelFormat format = PixelFormat::RGBA8888);

    // Null when not cached.
    Ptr<Texture> getTextureForKey(std::string_view name) const;
    // Drops the textures nothing but the cache refers to.
    void removeUnusedTextures();
    void removeTexture(std::string_view name);
    void removeAll();
    std::size_t size() const { return textures_.size(); }

    // The checker drawn instead of pictures that could not be loaded.
    const Ptr<Texture>& placeholder();
    // Each name that failed to load, once, in the order they first failed.
    const std::vector<std::string>& failedLookups() const { return failed_; }
    void clearFailedLookups();
    // Asynchronous loads whose callbacks have not run yet.
    std::size_t pendingAsyncLoads() const { return waiting_.size(); }

    Renderer& renderer() { return renderer_; }

  private:
    // What workers and posted completions share; outlives the cache while work is queued.
    struct Shared;

    static void workerLoop(const std::shared_ptr<Shared>& shared);
    void completeAsync(const std::string& name, std::shared_ptr<SDL_Surface> surface,
                       PixelFormat format, const std::string& error);
    Ptr<Texture> upload(const std::string& name, SDL_Surface* surface, PixelFormat format);
    void reportFailure(const std::string& name, const std::string& why);

    Renderer& renderer_;
    std::unordered_map<std::string, Ptr<Texture>> textures_;
    std::unordered_map<std::string, std::vector<LoadCallback>> waiting_;
    std::unordered_set<std::string> failedSet_;
    std::vector<std::string> failed_;
    Ptr<Texture> placeholder_;

    std::shared_ptr<Shared> shared_;
    std::vector<std::thread> workers_;
};

}  // namespace kite
