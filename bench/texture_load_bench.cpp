// 100 pictures of 512 x 512 requested through TextureCache::addImageAsync, timed until every
// callback has arrived on the main thread (frames drained as a running game would, without
// sleeping), next to loading the same pictures one by one with addImage.

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "kite/base/main_thread.hpp"
#include "kite/core/renderer.hpp"
#include "kite/files/files.hpp"
#include "kite/gfx/texture_cache.hpp"

namespace {

constexpr int kPictures = 100;
constexpr int kPictureSide = 512;

// Used both for writing the files and for requesting them, so the two sides cannot drift apart.
std::string pictureName(int i) {
    return "picture_" + std::to_string(i) + ".png";
}

// The renderer and the picture files shared by both benchmarks, set up once on first use. Setup
// can stop halfway, so a benchmark has to check ok() before it asks for renderer(), which
// dereferences a pointer that may be null.
class Stage {
  public:
    static Stage& instance() {
        static Stage stage;
        return stage;
    }
    ~Stage() {
        // The overload with an error code is used so that a failed cleanup does not throw out of a
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    bool ok() const { return renderer_ != nullptr && written_; }
    kite::Renderer& renderer() { return *renderer_; }

  private:
    Stage() {
        // The hint has to be set before SDL_Init, which is where the video driver is chosen; with
        // it the run needs no desktop.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            // Leaving early keeps renderer_ null, which is how ok() learns of the failure.
            return;
        }
        window_ = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        sdl_ = kite::createBestRenderer(window_);
        if (sdl_ == nullptr) {
            return;
        }
        renderer_ = std::make_unique<kite::Renderer>(sdl_);
        // The process id keeps the folders of runs going on at the same time apart.
        folder_ = std::filesystem::temp_directory_path() /
                  ("kite_texture_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        written_ = writePictures();
        // Lets the benchmarks ask for the pictures by bare file name.
        kite::Files::instance().setAssetRoot(folder_);
    }

    bool writePictures() {
        for (int i = 0; i < kPictures; ++i) {
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kPictureSide, kPictureSide, 32,
                                                                  SDL_PIXELFORMAT_RGBA32);
            if (surface == nullptr) {
                return false;
            }
            auto* pixels = static_cast<Uint8*>(surface->pixels);
            // Fills every byte, alpha included, with a pattern that shifts with the picture's
            // number, so the files differ and are not flat areas that compress to almost nothing.
            // For picture 0, byte 128 is 3968 ^ 1 = 3969, stored as its low eight bits, 129.
            for (int k = 0; k < surface->pitch * surface->h; ++k) {
                pixels[k] = static_cast<Uint8>((k * 31 + i * 17) ^ (k >> 7));
            }
            const std::string path = (folder_ / pictureName(i)).string();
            const bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
            SDL_FreeSurface(surface);
            if (!saved) {
                return false;
            }
        }
        return true;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<kite::Renderer> renderer_;
    std::filesystem::path folder_;
    bool written_ = false;
};

void BM_LoadHundredPicturesAsync(benchmark::State& state) {
    Stage& stage = Stage::instance();
    if (!stage.ok()) {
        state.SkipWithError("no renderer or pictures");
        return;
    }
    const int workers = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // A new cache in each round, so no picture is still held from the round before.
        kite::TextureCache cache(stage.renderer(), workers);
        int arrived = 0;
        for (int i = 0; i < kPictures; ++i) {
            cache.addImageAsync(pictureName(i), [&](const kite::Ptr<kite::Texture>& texture) {
                // A null texture means a failed load and is not counted, which leaves `arrived`
                // short of the total.
                arrived += texture ? 1 : 0;
            });
        }
        // The callbacks run inside drain(), on this thread, so the plain int needs no lock. The
        // second condition ends the loop when nothing is pending any more although a picture
        // failed; otherwise it would spin forever.
        while (arrived < kPictures && cache.pendingAsyncLoads() > 0) {
            kite::MainThreadQueue::instance().drain();
        }
        if (arrived != kPictures) {
            state.SkipWithError("a picture did not load");
            return;
        }
    }
    // Pictures over all rounds divided by the elapsed time: 10 rounds in 2 s are 1000 pictures, or
    // 500 per second.
    state.counters["pictures_per_s"] = benchmark::Counter(
        static_cast<double>(kPictures * state.iterations()), benchmark::Counter::kIsRate);
}
// The baseline for the asynchronous case: same files, same fresh cache per round, but each call
// returns its picture before the next is asked for.
void BM_LoadHundredPicturesOneByOne(benchmark::State& state) {
    Stage& stage = Stage::instance();
    if (!stage.ok()) {
        state.SkipWithError("no renderer or pictures");
        return;
    }
    for (auto _ : state) {
        kite::TextureCache cache(stage.renderer(), 1);
        for (int i = 0; i < kPictures; ++i) {
            if (!cache.addImage(pictureName(i))) {
                state.SkipWithError("a picture did not load");
                return;
            }
        }
    }
    state.counters["pictures_per_s"] = benchmark::Counter(
        static_cast<double>(kPictures * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadHundredPicturesOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();

// The arguments are the worker counts, 1 and 2. Real time is what counts here, as decoding on
// other threads would not show in this thread's CPU time.
BENCHMARK(BM_LoadHundredPicturesAsync)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
