#pragma once
// A push button: normal, pressed and disabled pictures (sprite frame names or picture
// files), optionally as nine slices stretched to the button's size, a title in a TrueType
// font, and an optional zoom while pressed.

#include <string>
#include <string_view>

#include "kite/ui/label.hpp"
#include "kite/ui/widget.hpp"

namespace kite {

class Button : public Widget {
  public:
    Button();
    // Empty names leave that state without a picture (the normal one is shown instead).
    static Ptr<Button> create(std::string_view normal = {}, std::string_view pressed = {},
                              std::string_view disabled = {});

    void loadTextures(std::string_view normal, std::string_view pressed, std::string_view disabled);
    void loadTextureNormal(std::string_view name);
    void loadTexturePressed(std::string_view name);
    void loadTextureDisabled(std::string_view name);

    // Nine slices keep the corners when the button is sized with setContentSize.
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(const Rect& insets);

    void setTitleText(std::string_view text);
    std::string getTitleText() const;
    void setTitleFontName(std::string_view file);
    void setTitleFontSize(float size);
    void setTitleColor(Color3B color);
    // Created with the first title setting; null before.
    Label* getTitleLabel() const { return title_.get(); }

    // Pressing grows the pictures and title by `zoomScale` (0.1 = 10%).
    void setPressedActionEnabled(bool enabled);
    bool isPressedActionEnabled() const { return zoomOnPress_; }
    void setZoomScale(float scale) { zoomScale_ = scale; }
    float getZoomScale() const { return zoomScale_; }

    // Which picture shows now: 0 normal, 1 pressed, 2 disabled; -1 when none.
    int getShownState() const;

    void setContentSize(Size size) override;

  protected:
    void onPressStateChanged() override;
    void onBrightStateChanged() override;

  private:
    struct State {
        std::string name;
        Ptr<Node> node;
    };
    void loadState(int index, std::string_view name);
    void rebuildPictures();
    void layoutChildren();
    void refreshLook();
    Label& ensureTitle();

    State states_[3];
    Ptr<Label> title_;
    std::string titleFont_;
    float titleSize_ = 24.0F;
    Rect capInsets_;
    float zoomScale_ = 0.1F;
    bool scale9_ = false;
    bool zoomOnPress_ = false;
    bool sizedByHand_ = false;
};

}  // namespace kite
