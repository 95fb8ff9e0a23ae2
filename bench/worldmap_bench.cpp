// The world map's costs on the baked tree (QUIBO_BENCH_ASSETS=<Resources>): building the map
// once its pictures are in the texture cache, with the memory of the pictures it shows, and a
// frame of scrolling with drawing.

#include <benchmark/benchmark.h>

#include <set>
#include <string>

#include "app/globals.hpp"
#include "app/scene_flow.hpp"
#include "baked_bench_engine.hpp"
#include "data/game_data.hpp"
#include "kite/core/director.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/testing/driver.hpp"
#include "worldmap/world_map_scene.hpp"

namespace {

using quibo::WorldMapScene;

struct Map : quibo::bench::BakedBenchEngine {
    Map() : BakedBenchEngine("worldmap_bench") {
        quibo::Globals::getInstance()->language = "en";
        quibo::GameData* data = quibo::GameData::getInstance();
        data->loadLanguage("en");
        data->clearedStages = 35;
        data->nowStage = 35;
        data->firstMapEntry = false;
        driver->runScene(WorldMapScene::createScene());
        for (int frame = 0; frame < 60; ++frame) {
            driver->step();
        }
        map = quibo::screenLayerOf<WorldMapScene>(driver->scene());
    }

    WorldMapScene* map = nullptr;
};

Map& shared() {
    static Map m;
    return m;
}

// Bytes of every distinct picture the sprites below `node` show, at four bytes a pixel.
void addPictures(kite::Node* node, std::set<const kite::Texture*>& seen, double& bytes) {
    if (auto* sprite = dynamic_cast<kite::Sprite*>(node)) {
        const kite::Texture* texture = sprite->getTexture().get();
        if (texture != nullptr && seen.insert(texture).second) {
            bytes += 4.0 * texture->getPixelsWide() * texture->getPixelsHigh();
        }
    }
    for (const auto& child : node->getChildren()) {
        addPictures(child.get(), seen, bytes);
    }
}

bool ready(benchmark::State& state, const Map& m) {
    if (!m.baked() || m.map == nullptr || m.map->scrollView() == nullptr) {
        state.SkipWithError("set QUIBO_BENCH_ASSETS to a baked asset tree with the map");
        return false;
    }
    return true;
}

// The pictures are in the cache from the map already shown, as after the loading screen.
void BM_MapConstruction(benchmark::State& state) {
    Map& m = shared();
    if (!ready(state, m)) {
        return;
    }
    for (auto _ : state) {
        kite::Ptr<WorldMapScene> built = WorldMapScene::create();
        benchmark::DoNotOptimize(built.get());
        state.PauseTiming();
        built->cleanup();
        built = nullptr;
        state.ResumeTiming();
    }
    std::set<const kite::Texture*> seen;
    double bytes = 0.0;
    addPictures(m.driver->scene(), seen, bytes);
    state.counters["pictureMiB"] = bytes / (1024.0 * 1024.0);
    state.counters["pictures"] = static_cast<double>(seen.size());
}
BENCHMARK(BM_MapConstruction)->Unit(benchmark::kMillisecond);

// Logic and drawing of one frame while the map moves a little each frame, across all lands.
void BM_ScrollFrame(benchmark::State& state) {
    Map& m = shared();
    if (!ready(state, m)) {
        return;
    }
    kite::Director& director = m.driver->director();
    float percent = 0.0F;
    float step = 0.5F;
    for (auto _ : state) {
        percent += step;
        if (percent >= 100.0F || percent <= 0.0F) {
            step = -step;
        }
        m.map->scrollView()->jumpToPercentVertical(percent);
        m.driver->step();
        director.drawFrame(false);
    }
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
