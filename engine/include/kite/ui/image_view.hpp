#pragma once
// A picture widget: a sprite frame name or picture file, optionally as nine slices stretched
// to the widget's size.

#include <string>
#include <string_view>

#include "kite/ui/widget.hpp"

namespace kite {

class ImageView : public Widget {
  public:
    ImageView();
    static Ptr<ImageView> create(std::string_view name = {});

    void loadTexture(std::string_view name);
    const std::string& getTextureName() const { return name_; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(const Rect& insets);
    // The picture node (a Sprite, or a Scale9Sprite with nine slices); null without one.
    Node* getPicture() const { return picture_.get(); }

    void setContentSize(Size size) override;

  private:
    void rebuild();
    void layoutPicture();

    std::string name_;
    Ptr<Node> picture_;
    Rect capInsets_;
    bool scale9_ = false;
};

}  // namespace kite
