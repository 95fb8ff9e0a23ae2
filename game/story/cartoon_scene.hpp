#pragma once
// The prologue and the epilogue: a row of illustrated pages, each a scene file whose timeline
// is cut into steps. A touch plays the next step, or finishes a step still playing at once;
// after the last step of the last page, or on the skip button, the world map's loading screen
// follows.

#include <string>
#include <vector>

#include "kite/base/ref.hpp"
#include "kite/core/event.hpp"
#include "kite/core/scene.hpp"
#include "kite/scenes/timeline.hpp"
#include "kite/ui/button.hpp"
#include "story/cartoon_data.hpp"

namespace quibo {

class Globals;

inline constexpr int kProloguePages = 9;
inline constexpr int kEpiloguePages = 11;
inline constexpr const char* kTouchHintFile = "images/cartoon/touch.csb";
inline constexpr const char* kSkipButtonPicture = "images/cartoon/btn_skip_new.png";
inline constexpr const char* kPrologueMusic = "sound/bgm_event_excited.mp3";
inline constexpr const char* kEpilogueMusic = "sound/bgm_event_normal.mp3";

// "prologue" or "epilogue".
int cartoonPageCount(const std::string& cartoonName);
// "images/cartoon/<name>_<page>_<language>.csb", pages from 0.
std::string cartoonPageFile(const std::string& cartoonName, int page, const std::string& language);
// "data/cartoon/<name>_<page + 1>.data": step files count from 1.
std::string cartoonStepFile(const std::string& cartoonName, int page);

class CartoonScene : public kite::Layer {
  public:
    CartoonScene();
    ~CartoonScene() override;
    static kite::Ptr<CartoonScene> create();
    static kite::Ptr<kite::Scene> createScene();

    void preloadSchedule();
    void endOfPreload(float elapsed);
    void loadCartoonData();
    void drawCartoon();
    void selectSkip(kite::Widget* sender, kite::TouchEventType type);
    // A touch anywhere; false when it is not taken.
    bool selectTouch();

    void onEnterTransitionDidFinish() override;

    Globals* globals = nullptr;
    int stepIndex = 0;
    int pageIndex = 0;
    kite::Ptr<kite::Timeline> pageTimeline;
    kite::Ptr<kite::Timeline> touchHintTimeline;
    kite::Ptr<kite::Node> touchHint;
    kite::Ptr<kite::Node> pageNode;
    std::vector<kite::Ptr<CartoonData>> steps;
    std::vector<kite::Ptr<kite::Node>> pageNodes;
    kite::Ptr<kite::Button> skipButton;
    std::string cartoonName;

  private:
    void drawFirstTime();
    void showPage();
    void playStep();
    void nextPage();
    void leaveCartoon();

    kite::Ptr<kite::EventListenerTouchOneByOne> touchListener_;
    bool started_ = false;
    bool leaving_ = false;
};

}  // namespace quibo
