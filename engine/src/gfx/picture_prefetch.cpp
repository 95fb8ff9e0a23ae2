/*
 * Decodes a list of pictures on one background thread and hands each over to the first caller that
 * asks for it. Names are registered before the thread starts, so take can tell a picture still to
 * come, which it waits for, from one never requested. The mutex guards the entries, while reading
 * and decoding run outside it.
 */
#include "kite/gfx/picture_prefetch.hpp"

#include <SDL_image.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "kite/files/files.hpp"

namespace kite {
namespace {

// done with a null picture means the decoding failed.
struct Entry {
    std::optional<std::filesystem::path> file;  // what the name resolved to when decoded
    std::shared_ptr<SDL_Surface> picture;
    bool done = false;
};

class Prefetch {
  public:
    static Prefetch& instance() {
        static Prefetch prefetch;
        return prefetch;
    }
    Prefetch(const Prefetch&) = delete;
    Prefetch& operator=(const Prefetch&) = delete;
    ~Prefetch() {
        // Destroying a std::thread that is still joinable would end the program.
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    void start(std::vector<std::string> names) {
        // A thread stays joinable after its work is finished, until it is joined, so this also
        // refuses a second list later on.
        if (thread_.joinable() || names.empty()) {
            return;  // once per run: it is for the first screen
        }
        {
            std::lock_guard lock(mutex_);
            for (const std::string& name : names) {
                entries_.try_emplace(name);
            }
        }
        // The decoders' one-time set-up stays on this thread, as the cache's does.
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        thread_ = std::thread([this, names = std::move(names)] {
            for (const std::string& name : names) {
                decodeOne(name);
            }
        });
    }

    std::shared_ptr<SDL_Surface> take(const std::string& name) {
        std::unique_lock lock(mutex_);
        auto it = entries_.find(name);
        if (it == entries_.end()) {
            return nullptr;
        }
        // The wait releases the mutex so that decodeOne can store its result. Map iterators
        // survive changes to other entries.
        ready_.wait(lock, [&] { return it->second.done; });
        Entry entry = std::move(it->second);
        // The entry goes away with its first taker; a later take of the same name gets null at
        // once.
        entries_.erase(it);
        lock.unlock();
        // An update folder put in front since then may hold a newer picture of that name.
        if (!entry.picture || entry.file != Files::instance().fullPathFor(name)) {
            return nullptr;
        }
        return entry.picture;
    }

  private:
    Prefetch() = default;

    void decodeOne(const std::string& name) {
        Entry decoded;
        decoded.file = Files::instance().fullPathFor(name);
        if (auto bytes = Files::instance().readBytes(name); bytes && !bytes->empty()) {
            // The stream reads straight from bytes, which must live until IMG_Load_RW returns. The
            // 1 passed there makes it close the stream, even on failure.
            SDL_RWops* stream = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
            std::shared_ptr<SDL_Surface> surface(
                stream != nullptr ? IMG_Load_RW(stream, 1) : nullptr, &SDL_FreeSurface);
            if (surface && surface->format->format != SDL_PIXELFORMAT_RGBA32) {
                // The conversion runs before reset frees the old surface. If it fails, the picture
                // is null and take returns null.
                surface.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGBA32, 0),
                              &SDL_FreeSurface);
            }
            decoded.picture = std::move(surface);
        }
        // Set on failure too, or take would wait forever.
        decoded.done = true;
        {
            std::lock_guard lock(mutex_);
            // A name listed twice is decoded twice, and its entry may have been taken in between.
            if (auto it = entries_.find(name); it != entries_.end()) {
                it->second = std::move(decoded);
            }
        }
        // Callers may be waiting for different names, so all are woken to check their own entry.
        ready_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::map<std::string, Entry> entries_;
    std::thread thread_;
};

}  // namespace

void prefetchPictures(std::vector<std::string> names) {
    Prefetch::instance().start(std::move(names));
}

namespace detail {

std::shared_ptr<SDL_Surface> takePrefetched(const std::string& name) {
    return Prefetch::instance().take(name);
}

}  // namespace detail
}  // namespace kite
