#pragma once
// The first screen of every start: the player picks Korean or English, and the game goes on
// to the title in that language. Its pictures are decoded on the texture cache's workers
// so that the window is not held up by them.

#include <cstddef>
#include <vector>

#include "kite/base/ref.hpp"
#include "kite/core/scene.hpp"
#include "kite/core/texture.hpp"
#include "kite/ui/widget.hpp"

namespace quibo {

class Globals;

inline constexpr const char* kLanguageSceneFile = "images/title/node_language.csb";
inline constexpr const char* kSelectSound = "sound/fx_select.mp3";
// The tags the scene file gives the two buttons.
inline constexpr int kTagKorean = 0;
inline constexpr int kTagEnglish = 1;
// Seconds after the buttons appear before the title's pictures are decoded.
inline constexpr float kTitlePicturesDelay = 0.3F;

class SelectLanguageScene : public kite::Layer {
  public:
    SelectLanguageScene();
    static kite::Ptr<kite::Scene> createScene();
    static kite::Ptr<SelectLanguageScene> create();

    // Touch handler of both language buttons; acts when the touch ends on the button.
    void selectLanguage(kite::Widget* sender, kite::TouchEventType type);

    // The screen's pictures are decoded off the main thread; the buttons appear once every
    // one of them has arrived (at once when the scene file names none).
    bool isDrawn() const { return drawn_; }
    // The title's pictures, decoded while this screen waits for the choice and handed to the
    // title's scene; true once every one has arrived.
    bool hasTitlePictures() const { return titlePicturesAsked_ && titlePicturesPending_ == 0; }

  private:
    void loadPictures();
    void drawLanguageButtons();
    void loadTitlePictures();

    Globals* globals_ = nullptr;
    std::size_t picturesPending_ = 0;
    bool titlePicturesAsked_ = false;
    std::size_t titlePicturesPending_ = 0;
    std::vector<kite::Ptr<kite::Texture>> titlePictures_;
    bool drawn_ = false;
};

}  // namespace quibo
