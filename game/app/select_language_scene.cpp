/*
 * Shows two language buttons once the pictures of its scene file have been loaded, then preloads
 * the title's pictures while the player chooses. A pending count reaching zero draws the buttons,
 * and drawing them schedules the second batch, whose textures are collected here. A tap stores the
 * language and opens the title, passing on the textures collected so far. The cache callbacks hold
 * weak references, so the layer can go while loads are still out.
 */
#include "app/select_language_scene.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "app/globals.hpp"
#include "app/language_choice.hpp"
#include "app/node_text.hpp"
#include "app/placeholder_scenes.hpp"
#include "app/scene_flow.hpp"
#include "kite/base/log.hpp"
#include "kite/gfx/texture_cache.hpp"
#include "kite/scenes/scene_reader.hpp"

namespace quibo {

SelectLanguageScene::SelectLanguageScene() : globals_(Globals::getInstance()) {
    kite::log("winsize = %f, %f", static_cast<double>(globals_->winSize.width),
              static_cast<double>(globals_->winSize.height));
    kite::log("originSize = %f, %f", static_cast<double>(globals_->originSize.x),
              static_cast<double>(globals_->originSize.y));
}

kite::Ptr<SelectLanguageScene> SelectLanguageScene::create() {
    auto layer = kite::make<SelectLanguageScene>();
    layer->loadPictures();
    return layer;
}

kite::Ptr<kite::Scene> SelectLanguageScene::createScene() {
    return sceneWithLayer(create());
}

void SelectLanguageScene::loadPictures() {
    kite::TextureCache* cache = kite::TextureCache::getInstance();
    const std::vector<std::string> pictures = kite::SceneReader::listPictures(kLanguageSceneFile);
    // With nothing to load, no callback would ever draw the buttons, so they are drawn directly.
    if (cache == nullptr || pictures.empty()) {
        drawLanguageButtons();
        return;
    }
    // Set before the first request, so that a completion arriving during the loop already finds
    // the full count.
    picturesPending_ = pictures.size();
    const kite::WeakPtr<SelectLanguageScene> self(this);
    for (const std::string& picture : pictures) {
        // A picture that fails still counts: the scene file shows its placeholder then.
        cache->addImageAsync(picture, [self](const kite::Ptr<kite::Texture>&) {
            kite::Ptr<SelectLanguageScene> layer = self.lock();
            // Only the step from 1 to 0 draws the buttons; the test for a count above zero keeps a
            // further completion from taking it lower.
            if (layer && layer->picturesPending_ > 0 && --layer->picturesPending_ == 0) {
                layer->drawLanguageButtons();
            }
        });
    }
}

void SelectLanguageScene::loadTitlePictures() {
    titlePicturesAsked_ = true;
    kite::TextureCache* cache = kite::TextureCache::getInstance();
    if (cache == nullptr) {
        return;
    }
    std::vector<std::string> pictures;
    for (const char* file : kTitleSceneFiles) {
        for (std::string& picture : kite::SceneReader::listPictures(file)) {
            // The title's scene files can name the same picture. Dropping repeats means that each
            // one is requested, counted and kept once.
            if (std::find(pictures.begin(), pictures.end(), picture) == pictures.end()) {
                pictures.push_back(std::move(picture));
            }
        }
    }
    titlePicturesPending_ = pictures.size();
    const kite::WeakPtr<SelectLanguageScene> self(this);
    for (const std::string& picture : pictures) {
        cache->addImageAsync(picture, [self](const kite::Ptr<kite::Texture>& texture) {
            kite::Ptr<SelectLanguageScene> layer = self.lock();
            if (!layer || layer->titlePicturesPending_ == 0) {
                return;
            }
            // Counted down before the texture is tested, so a picture that fails does not hold the
            // count up.
            --layer->titlePicturesPending_;
            if (texture) {
                layer->titlePictures_.push_back(texture);
            }
        });
    }
}

void SelectLanguageScene::drawLanguageButtons() {
    drawn_ = true;
    // Once the screen is up: its own pictures and its first frame go first.
    scheduleOnce([this](float) { loadTitlePictures(); }, kTitlePicturesDelay, "titlePictures");
    kite::Ptr<kite::Node> root = kite::SceneReader::load(kLanguageSceneFile);
    if (!root) {
        return;  // the reader said why; the screen stays empty rather than failing
    }
    root->setPosition(globals_->winSize.width / 2.0F, globals_->winSize.height / 2.0F);
    addChild(root);
    for (const char* name : {"button_Korea", "button_English"}) {
        // A button that the file lacks is skipped, and the other one still works.
        if (kite::Widget* button = findWidget(root.get(), name)) {
            button->addTouchEventListener([this](kite::Widget* sender, kite::TouchEventType type) {
                selectLanguage(sender, type);
            });
        }
    }
}

void SelectLanguageScene::selectLanguage(kite::Widget* sender, kite::TouchEventType type) {
    if (type != kite::TouchEventType::Ended || sender == nullptr) {
        return;
    }
    globals_->playEffect(kSelectSound);
    // Starting from the current language means that a sender with neither tag stores that language
    // again.
    std::string code = globals_->language;
    if (sender->getTag() == kTagKorean) {
        code = kLanguageKorean;
    } else if (sender->getTag() == kTagEnglish) {
        code = kLanguageEnglish;
    }
    // Stored before the title is created, so that whatever the title builds in createScene finds
    // the chosen language in place.
    storeLanguage(code);
    kite::Ptr<kite::Scene> title = TitleScene::createScene();
    // Pictures still on their way arrive in the cache; those here stay for the title's life.
    title->keepTextures(std::move(titlePictures_));
    replaceSceneWithFade(std::move(title));
}

}  // namespace quibo
