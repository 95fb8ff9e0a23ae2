/*
 * Preloads the pictures of a coming scene behind a progress bar and then changes to that scene.
 * The loading type, set before the layer is entered, picks both the list file to read and the
 * scene to open. Once the fade in has finished, the list is read and its paths go to the texture
 * cache; each completion advances a counter, and the last one moves on. The textures are held here
 * until the next scene takes them over. One flag guards the start and another the departure, so
 * that neither happens twice.
 */
#include "app/loading_scene.hpp"

#include <map>
#include <string_view>
#include <utility>

#include "app/globals.hpp"
#include "app/node_text.hpp"
#include "app/placeholder_scenes.hpp"
#include "app/scene_flow.hpp"
#include "data/data_set.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/base/random.hpp"
#include "kite/gfx/layer_color.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/gfx/texture_cache.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "kite/ui/loading_bar.hpp"
#include "stage/game_scene.hpp"

namespace quibo {

namespace {

constexpr kite::Vec2 kTipPosition{348.0F, 222.0F};

kite::Ptr<kite::Scene> nextSceneFor(int type) {
    switch (type) {
        case LOADING_PROLOGUE:
        case LOADING_EPILOGUE:
            // Which of the two it shows follows Globals::isPrologue, set by loadFileNames.
            return CartoonScene::createScene();
        case LOADING_GAME:
            return GameScene::createScene();
        case LOADING_WORLDMAP:
            return WorldMapScene::createScene();
        default:
            kite::log("loading type %d is unknown; going to the world map", type);
            return WorldMapScene::createScene();
    }
}

// "dir/name_7.png" gives {"dir/name_", 7, ".png"}; anything else a digit of -1.
struct LandSuffix {
    std::string_view head;
    int digit = -1;
    std::string_view tail;
};

// Takes the single character before the last dot as the land digit and needs an underscore in
// front of it, so "a_12.png" does not match: two places before its dot stands '1'. The test for
// dot < 2 keeps both look-backs inside the string, and a slash after the dot means that the dot
// belongs to a directory name. The returned views point into `path` and are valid only as long as
// its text is.
LandSuffix splitLandSuffix(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot < 2 || path[dot - 2] != '_' || path[dot - 1] < '0' ||
        path[dot - 1] > '9' || path.find('/', dot) != std::string_view::npos) {
        return {};
    }
    return {path.substr(0, dot - 1), path[dot - 1] - '0', path.substr(dot)};
}

}  // namespace

// Works in two passes: the first counts the paths that share a head and a tail, the second drops a
// path when its digit is another land's and that count is above one. With land 3, "bg_0.png" to
// "bg_9.png" leave only "bg_3.png", while a lone "icon_2.png" stays because its count is 1. The
// order of the list is kept.
std::vector<std::string> picturesForLand(const std::vector<std::string>& paths, int land) {
    // A series is a name that the list holds with more than one land digit.
    std::map<std::pair<std::string_view, std::string_view>, int> seriesDigits;
    // The map's keys are views into the strings of `paths`, which must not change while the map is
    // in use.
    for (const std::string& path : paths) {
        const LandSuffix split = splitLandSuffix(path);
        if (split.digit >= 0) {
            ++seriesDigits[{split.head, split.tail}];
        }
    }
    std::vector<std::string> kept;
    for (const std::string& path : paths) {
        const LandSuffix split = splitLandSuffix(path);
        const bool otherLand =
            split.digit >= 0 && split.digit != land && seriesDigits[{split.head, split.tail}] > 1;
        if (!otherLand) {
            kept.push_back(path);
        }
    }
    return kept;
}

kite::PixelFormat preloadFormat(std::string_view path) {
    return path.starts_with(kStageBackgroundPrefix) ? kite::PixelFormat::RGB565
                                                    : kite::PixelFormat::RGBA8888;
}

std::string loadingListFile(int loadingType, const std::string& language) {
    switch (loadingType) {
        case LOADING_PROLOGUE:
            return "data/filenames/prologue_" + language + "_filename.data";
        case LOADING_WORLDMAP:
            return "data/filenames/worldmap_filename.data";
        case LOADING_GAME:
            return "data/filenames/game_filename.data";
        case LOADING_EPILOGUE:
            return "data/filenames/epilogue_" + language + "_filename.data";
        // An empty name makes loadFileNames leave the path list empty, and loadImages then goes
        // straight on to the next scene.
        default:
            return {};
    }
}

LoadingScene::LoadingScene()
    : globals_(Globals::getInstance()), gameData_(GameData::getInstance()) {}

kite::Ptr<LoadingScene> LoadingScene::create() {
    auto layer = kite::make<LoadingScene>();
    layer->drawLoadingScreen();
    return layer;
}

kite::Ptr<kite::Scene> LoadingScene::createScene() {
    return sceneWithLayer(create(), kLoadingLayerTag);
}

LoadingScene* LoadingScene::fromScene(kite::Scene* scene) {
    return scene != nullptr ? dynamic_cast<LoadingScene*>(scene->getChildByTag(kLoadingLayerTag))
                            : nullptr;
}

void LoadingScene::openWithType(int type) {
    kite::Ptr<kite::Scene> scene = createScene();
    // The type has to be in place before the scene runs, because the load that starts after the
    // fade reads it to choose the list.
    fromScene(scene.get())->setLoadingType(type);
    replaceSceneWithFade(std::move(scene));
}

void LoadingScene::drawLoadingScreen() {
    addChild(kite::LayerColor::create({0, 0, 0, 255}));
    kite::Ptr<kite::Node> root = kite::SceneReader::load(kLoadingSceneFile);
    if (!root) {
        return;  // loading still runs; only the picture is missing
    }
    root->setPosition(globals_->winSize.width / 2.0F, globals_->winSize.height / 2.0F);
    addChild(root);
    drawTip(*root);
    // The pointer does not own the bar; the tree added above does. It stays null when a node is
    // missing or is no LoadingBar, and the loading then counts on without showing progress.
    if (kite::Node* barBackground = findNode(root.get(), "spriteBarBG")) {
        progressBar_ = dynamic_cast<kite::LoadingBar*>(findNode(barBackground, "loadingBar"));
    }
    if (progressBar_ != nullptr) {
        progressBar_->setPercent(0.0F);
    }
}

void LoadingScene::drawTip(kite::Node& root) {
    kite::Node* text = findNode(&root, "text");
    const auto& tips = gameData_->loadingTipList;
    // Blanking the node keeps the scene file's own text from showing, and returning here keeps the
    // modulo below from dividing by zero.
    if (tips.empty()) {
        if (text != nullptr) {
            setNodeText(text, "");
        }
        return;
    }
    const LoadingData& tip = *tips[kite::randomU32() % tips.size()];
    if (kite::Node* background = findNode(&root, "spriteBG")) {
        auto picture = kite::Sprite::create("images/loading/" + tip.tipImage);
        picture->setName("tipImage");
        picture->setPosition(kTipPosition);
        background->addChild(picture);
    }
    if (text != nullptr) {
        // Any language code other than "kr" gets the English tip.
        setNodeText(text, globals_->language == "kr" ? tip.tipKr : tip.tipEn);
    }
}

void LoadingScene::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    // Reading the list again on a second entry would reset loadedCount_ while completions of the
    // first round may still be arriving.
    if (started_) {
        return;
    }
    started_ = true;
    loadFileNames();
    loadImages();
}

void LoadingScene::loadFileNames() {
    if (loadingType_ == LOADING_PROLOGUE) {
        globals_->isPrologue = true;
    } else if (loadingType_ == LOADING_EPILOGUE) {
        globals_->isPrologue = false;
    }
    paths_.clear();
    loadedCount_ = 0;
    const std::string file = loadingListFile(loadingType_, globals_->language);
    // Without a list, whether the type has none or the file does not open, paths_ stays empty and
    // the screen only passes through.
    if (kite::Ptr<DataSet> set = file.empty() ? nullptr : DataSet::open(file)) {
        for (int row = 0; row < set->rowCount(); ++row) {
            std::string path = set->readString2();
            // The overrun shows only after the read that ran past the end, so the string just read
            // is dropped. The rows before it are still loaded.
            if (set->overrun()) {
                logEarlyEnd(file, row, set->rowCount());
                break;
            }
            paths_.push_back(std::move(path));
        }
    }
    if (loadingType_ == LOADING_GAME) {
        // A stage shows one land; the other nine lands' pictures would only be dropped again.
        paths_ = picturesForLand(paths_, gameData_->nowLand);
    }
    // Computed after the land filter so that the bar fills with the pictures actually requested:
    // 40 paths give 2.5 percent each.
    percentStep_ = paths_.empty() ? 100.0F : 100.0F / static_cast<float>(paths_.size());
}

void LoadingScene::loadImages() {
    kite::TextureCache* cache = kite::TextureCache::getInstance();
    if (paths_.empty() || cache == nullptr) {
        // No completion would ever come: there is nothing to wait for.
        moveToNextScene();
        return;
    }
    // A weak reference, because a load may complete after this layer has gone, and a strong one
    // would keep the layer alive until then.
    const kite::WeakPtr<LoadingScene> self(this);
    for (const std::string& path : paths_) {
        cache->addImageAsync(
            path,
            [self](kite::Ptr<kite::Texture> texture) {
                if (kite::Ptr<LoadingScene> layer = self.lock()) {
                    layer->imageLoaded(texture);
                }
            },
            preloadFormat(path));
    }
}

void LoadingScene::imageLoaded(const kite::Ptr<kite::Texture>& texture) {
    if (leaving_) {
        return;
    }
    if (texture) {
        preloaded_.push_back(texture);
    }
    // Counted even when the texture is null; otherwise one picture that fails would keep the total
    // from being reached and the screen would never move on.
    ++loadedCount_;
    if (progressBar_ != nullptr) {
        progressBar_->setPercent(progressBar_->getPercent() + percentStep_);
    }
    if (loadedCount_ >= static_cast<int>(paths_.size())) {
        moveToNextScene();
    }
}

void LoadingScene::moveToNextScene() {
    if (leaving_) {
        return;
    }
    // Set before the next scene is built, so that a call arriving meanwhile returns at once.
    leaving_ = true;
    kite::Ptr<kite::Scene> next = nextSceneFor(loadingType_);
    if (next) {
        // The next scene holds what was loaded for it; this screen's own pictures go with it.
        next->keepTextures(std::move(preloaded_));
    }
    // A moved-from vector has no specified content, and without a next scene it still holds the
    // textures; clearing it settles both cases.
    preloaded_.clear();
    replaceSceneWithFade(std::move(next));
}

}  // namespace quibo
