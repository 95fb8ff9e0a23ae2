#pragma once
// A single-line text field. Tapping it starts editing; Enter, Back, or a tap anywhere else
// ends it. Typed text arrives through the TextInputRouter; text being composed in an input
// method (Korean syllables, for one) shows after the text but only counts once committed.
// The maximum length counts characters (code points), not bytes, and cuts pasted text.

#include <string>
#include <string_view>

#include "kite/ui/label.hpp"
#include "kite/ui/layout.hpp"

namespace kite {

class EditBox;

// Told what the user does with an edit box. Not owned: clear it before it goes away.
class EditBoxDelegate {
  public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* /*box*/) {}
    virtual void editBoxEditingDidEnd(EditBox* /*box*/) {}
    virtual void editBoxTextChanged(EditBox* /*box*/, const std::string& /*text*/) {}
    // Enter pressed; comes after editBoxEditingDidEnd.
    virtual void editBoxReturn(EditBox* /*box*/) {}
};

class EditBox : public Layout {
  public:
    enum class InputFlag { Normal, Password };
    // What the return key is labelled on phones; Enter always ends editing.
    enum class ReturnType { Default, Done, Send, Search, Go };

    static constexpr float kPadding = 8.0F;

    EditBox();
    ~EditBox() override;
    // `background`: a picture (frame name or file) drawn as nine slices; may be empty.
    static Ptr<EditBox> create(Size size, std::string_view background = {},
                               const Rect& capInsets = {});

    // Set from code: cut to the maximum length, no delegate call.
    void setText(std::string_view text);
    const std::string& getText() const { return text_; }
    void setPlaceholder(std::string_view text);
    const std::string& getPlaceholder() const { return placeholder_; }
    void setFontName(std::string_view file);
    void setFontSize(float size);
    void setFontColor(Color4B color);
    void setPlaceholderFontColor(Color4B color);
    // Characters; 0 means no limit.
    void setMaxLength(int length);
    int getMaxLength() const { return maxLength_; }
    void setInputFlag(InputFlag flag);
    InputFlag getInputFlag() const { return flag_; }
    void setReturnType(ReturnType type) { returnType_ = type; }
    ReturnType getReturnType() const { return returnType_; }
    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }

    void beginEditing();
    void endEditing();
    bool isEditing() const { return editing_; }

    // Fed by the TextInputRouter.
    void insertText(std::string_view utf8);
    void setComposition(std::string_view utf8);
    void deleteBackward();
    void pressReturn();

    const std::string& getComposition() const { return composition_; }
    // What the box shows: the text (bullets when masked) and composition, or the placeholder.
    const std::string& getDisplayedText() const { return label_->getString(); }
    bool isShowingPlaceholder() const { return showingPlaceholder_; }
    Label* getLabel() const { return label_.get(); }

    void setContentSize(Size size) override;
    void onExit() override;

  protected:
    void onClicked() override;

  private:
    void refresh();
    void watchOutsideTouches();
    void stopWatching();

    Ptr<Label> label_;
    Ptr<EventListenerTouchOneByOne> outside_;
    EditBoxDelegate* delegate_ = nullptr;
    std::string text_;
    std::string composition_;
    std::string placeholder_;
    Color4B fontColor_{255, 255, 255, 255};
    Color4B placeholderColor_{160, 160, 160, 255};
    int maxLength_ = 0;
    InputFlag flag_ = InputFlag::Normal;
    ReturnType returnType_ = ReturnType::Default;
    bool editing_ = false;
    bool showingPlaceholder_ = true;
};

}  // namespace kite
