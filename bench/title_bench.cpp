// From the language choice to the title on the baked tree (QUIBO_BENCH_ASSETS=<Resources>):
// building the title scene once the language screen has had a moment to decode its pictures,
// starting the fade into it and drawing that first frame: the pause a player feels after the
// choice.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/globals.hpp"
#include "app/scene_flow.hpp"
#include "app/select_language_scene.hpp"
#include "baked_bench_engine.hpp"
#include "data/game_data.hpp"
#include "kite/core/director.hpp"
#include "kite/gfx/texture_cache.hpp"
#include "kite/testing/driver.hpp"
#include "title/title_scene.hpp"

namespace {

// The desktop window's size, so pictures are stored at the scale a player sees.
kite::testing::DriverOptions desktopWindow() {
    kite::testing::DriverOptions options;
    options.windowWidth = 540;
    options.windowHeight = 1170;
    return options;
}

struct Start : quibo::bench::BakedBenchEngine {
    Start() : BakedBenchEngine("title_bench", desktopWindow()) {
        quibo::Globals::getInstance()->language = "en";
        quibo::GameData::getInstance()->loadLanguage("en");
    }
};

Start& shared() {
    static Start s;
    return s;
}

// A player reads the language screen for a moment; meanwhile its workers decode the title's
// pictures. Bounded: a tree without them is measured as it is.
void waitForTitlePictures(kite::testing::Driver& driver) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        driver.step();
        auto* layer = quibo::screenLayerOf<quibo::SelectLanguageScene>(driver.scene());
        if (layer != nullptr && layer->hasTitlePictures()) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Each round starts on a fresh language screen, with only the pictures it holds in the cache,
// and ends once the fade into the title has drawn its first frame.
void BM_LanguageChoiceToTitle(benchmark::State& state) {
    Start& s = shared();
    if (!s.baked()) {
        state.SkipWithError("set QUIBO_BENCH_ASSETS to a baked asset tree");
        return;
    }
    kite::Director& director = s.driver->director();
    for (auto _ : state) {
        state.PauseTiming();
        s.driver->runScene(quibo::SelectLanguageScene::createScene());
        waitForTitlePictures(*s.driver);
        if (kite::TextureCache* cache = kite::TextureCache::getInstance()) {
            cache->removeUnusedTextures();
        }
        state.ResumeTiming();
        quibo::replaceSceneWithFade(quibo::TitleScene::createScene());
        s.driver->step();
        director.drawFrame(false);
    }
}
BENCHMARK(BM_LanguageChoiceToTitle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
