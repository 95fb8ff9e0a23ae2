#pragma once
// The overlay shown when a server request fails in transport: a warning whose only button
// ends the application. It takes no touch away from the scene below.

#include "kite/base/ref.hpp"
#include "kite/core/event.hpp"
#include "kite/core/scene.hpp"
#include "kite/ui/widget.hpp"

namespace quibo {

class Globals;

inline constexpr const char* kInternetErrorSceneFile = "images/ui/node_warning.csb";
// Above every popup a screen adds.
inline constexpr int kInternetErrorZOrder = 10000;

class InternetErrorLayer : public kite::Layer {
  public:
    InternetErrorLayer();
    static kite::Ptr<InternetErrorLayer> create();
    // Adds the overlay on top of the running scene, or returns the one already there; null
    // when nothing runs.
    static InternetErrorLayer* addToRunningScene();

    // Touch handler of the button: ends the application.
    void selectInternetError(kite::Widget* sender, kite::TouchEventType type);

    void onEnter() override;
    void onExit() override;

  private:
    void drawWarning();

    Globals* globals_ = nullptr;
    kite::Ptr<kite::EventListenerTouchOneByOne> listener_;
};

}  // namespace quibo
