#pragma once
// Pictures by name, decoded once and shared. Names are looked up through kite::Files. A
// picture that cannot be read or decoded gives one log line per name and a null texture;
// drawables then show placeholder() so the screen tells what is missing.
//
// Pictures are stored at the size the window shows them (see Texture): the cache shrinks each
// one by the view's pixels per design unit (never enlarging), so a 540-pixel-wide window keeps
// 0.45 of each side. A picture is cached per name and stored format, so a 16-bit request
// never gets the 32-bit copy.
//
// The application owns one cache; while it lives, getInstance() returns it. When a scene has
// been replaced and let go, the application calls removeUnusedTextures(). Main thread only,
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

    // Null when not cached in that format.
    Ptr<Texture> getTextureForKey(std::string_view name,
                                  PixelFormat format = PixelFormat::RGBA8888) const;
    // Drops the textures nothing but the cache refers to, counting the sprite frames cut
    // from them that only the sprite frame cache holds; those frames go too.
    void removeUnusedTextures();
    // Every format of that name.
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

    // Window pixels per design unit that new pictures are stored at: the running view's
    // unless set here (0 follows the view again; without a running director it is 1).
    void setPictureScale(float scale) { scaleOverride_ = scale; }
    float pictureScale() const;

  private:
    // What workers and posted completions share; outlives the cache while work is queued.
    struct Shared;

    struct Prepared;
    struct Key {
        std::string name;
        PixelFormat format;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return std::hash<std::string>{}(key.name) ^ static_cast<std::size_t>(key.format);
        }
    };

    static void workerLoop(const std::shared_ptr<Shared>& shared);
    void completeAsync(const Key& key, const Prepared& prepared);
    Ptr<Texture> upload(const Key& key, const Prepared& prepared);
    void reportFailure(const std::string& name, const std::string& why);

    Renderer& renderer_;
    float scaleOverride_ = 0.0F;
    std::unordered_map<Key, Ptr<Texture>, KeyHash> textures_;
    std::unordered_map<Key, std::vector<LoadCallback>, KeyHash> waiting_;
    std::unordered_set<std::string> failedSet_;
    std::vector<std::string> failed_;
    Ptr<Texture> placeholder_;

    std::shared_ptr<Shared> shared_;
    std::vector<std::thread> workers_;
};

}  // namespace kite
