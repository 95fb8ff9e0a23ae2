/*
 * Types into an edit box by calling the shared TextInputRouter, which passes text, compositions
 * and keys to the one focused box and reports whether they were taken. What comes out is watched
 * in three places: the box's own text and displayed text, the delegate calls kept by the recorder,
 * and the on/off switch through which the router asks for text input. Editing has to begin, by a
 * tap or by beginEditing, before the router accepts anything.
 */
#include "kite/ui/edit_box.hpp"

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "kite/base/utf8.hpp"
#include "kite/ui/button.hpp"
#include "kite/ui/sdl_text_input.hpp"
#include "kite/ui/text_input.hpp"
#include "ui_fixture.hpp"

namespace kite::testing {
namespace {

// Each of these syllables is one character but three UTF-8 bytes, so a limit or deletion that
// counted bytes would give different results in the tests below.
const std::string kGa = "\xEA\xB0\x80";   // 가
const std::string kNa = "\xEB\x82\x98";   // 나
const std::string kDa = "\xEB\x8B\xA4";   // 다
const std::string kHan = "\xED\x95\x9C";  // 한

// Puts all callbacks into a single list, so a test can compare their order as well as their
// number.
class Recorder : public EditBoxDelegate {
  public:
    void editBoxEditingDidBegin(EditBox*) override { calls.push_back("begin"); }
    void editBoxEditingDidEnd(EditBox*) override { calls.push_back("end"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override {
        calls.push_back("changed:" + text);
    }
    void editBoxReturn(EditBox*) override { calls.push_back("return"); }
    std::vector<std::string> calls;
};

// A 200x50 box around (200, 300), typed into through the router as the application does.
class EditBoxTest : public UiTest {
  protected:
    // The switch is set before any editing starts, so the first "on" is recorded too. The font is
    // set only if its file exists, which lets tests that don't measure glyphs run without it.
    void SetUp() override {
        UiTest::SetUp();
        router().setTextInputSwitch([this](bool on) { switches_.push_back(on); });
        box_->setPosition(200, 300);
        box_->setPlaceholder("name");
        box_->setDelegate(&recorder_);
        if (std::filesystem::exists(kKoreanFont)) {
            box_->setFontName(kKoreanFont);
        }
        scene_->addChild(box_);
        driver_.step();
    }
    // The router outlives each test, and its switch captures this fixture, so it must be cleared
    // here. The delegate is a raw pointer to recorder_, which is declared after box_ and therefore
    // destroyed before it.
    void TearDown() override {
        box_->setDelegate(nullptr);
        router().setTextInputSwitch(nullptr);
    }
    static TextInputRouter& router() { return TextInputRouter::instance(); }

    Ptr<EditBox> box_ = EditBox::create({200, 50});
    Recorder recorder_;
    std::vector<bool> switches_;
};

TEST_F(EditBoxTest, TapStartsEditingAndEnterEndsItInOrder) {
    EXPECT_FALSE(router().onTextInput("ignored"));  // nobody is editing yet
    driver_.tap({200, 300});
    ASSERT_TRUE(box_->isEditing());
    EXPECT_EQ(router().focused(), box_.get());
    EXPECT_TRUE(router().onTextInput("hi"));
    EXPECT_TRUE(router().onKey(KeyCode::Backspace));
    EXPECT_TRUE(router().onKey(KeyCode::Enter));
    EXPECT_FALSE(box_->isEditing());
    EXPECT_EQ(router().focused(), nullptr);
    // Enter ends the editing first and reports the return afterwards.
    const std::vector<std::string> expected = {"begin", "changed:hi", "changed:h", "end", "return"};
    EXPECT_EQ(recorder_.calls, expected);
    EXPECT_EQ(switches_, (std::vector<bool>{true, false}));
    EXPECT_FALSE(router().onKey(KeyCode::Enter));
}

TEST_F(EditBoxTest, TapElsewhereEndsEditingAndStillReachesWhatIsThere) {
    auto button = Button::create("button_normal.png");
    button->setPosition(200, 100);
    int clicks = 0;
    button->addClickEventListener([&clicks](Widget*) { ++clicks; });
    scene_->addChild(button);
    box_->beginEditing();
    // The box reaches from y 275 to 325, so 310 is still inside.
    driver_.tap({200, 310});  // on the box: keeps editing
    EXPECT_TRUE(box_->isEditing());
    driver_.tap({200, 100});
    EXPECT_FALSE(box_->isEditing());
    EXPECT_EQ(clicks, 1);
    // Ending by a tap elsewhere gives no "return"; compare the Enter key in the test above.
    EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(EditBoxTest, MaximumLengthCountsCharactersOnTypingPasteAndCommit) {
    box_->setMaxLength(5);
    box_->beginEditing();
    router().onTextInput(kGa + kNa + kDa);
    EXPECT_EQ(utf8::countCodePoints(box_->getText()), 3U);
    EXPECT_EQ(box_->getText().size(), 9U);
    router().onTextInput("abcdef");  // a paste is cut to what fits
    EXPECT_EQ(box_->getText(), kGa + kNa + kDa + "ab");
    router().onComposition(kHan);  // composing at the limit shows, then the commit drops
    router().onTextInput(kHan);
    EXPECT_EQ(box_->getText(), kGa + kNa + kDa + "ab");
    // Takes off "b", then "a", then the whole three-byte syllable, leaving two characters.
    router().onKey(KeyCode::Backspace);
    router().onKey(KeyCode::Backspace);
    router().onKey(KeyCode::Backspace);
    EXPECT_EQ(box_->getText(), kGa + kNa);
    box_->setText("far too long for it");
    EXPECT_EQ(box_->getText(), "far t");
    // Searching backwards from position 0 can only match at the start, so this counts the
    // "changed:" entries. The setText above adds none.
    const auto changes =
        std::count_if(recorder_.calls.begin(), recorder_.calls.end(),
                      [](const std::string& c) { return c.rfind("changed", 0) == 0; });
    EXPECT_EQ(changes, 5) << "two inputs and three deletions; the dropped commit is silent";
}

TEST_F(EditBoxTest, CompositionShowsButCommitsOnlyOnTextInput) {
    box_->beginEditing();
    router().onTextInput(kGa);
    router().onComposition("\xE3\x85\x8E");  // ㅎ, then 하, then 한 as the syllable forms
    // Each composition replaces the one before it instead of being appended, so only the last
    // syllable shows after kGa.
    router().onComposition("\xED\x95\x98");
    router().onKey(KeyCode::Backspace);  // the input method's own edit, not ours
    router().onComposition(kHan);
    EXPECT_EQ(box_->getText(), kGa);
    EXPECT_EQ(box_->getDisplayedText(), kGa + kHan);
    // The commit must also clear the composition, or the syllable would be displayed twice.
    router().onTextInput(kHan);
    EXPECT_EQ(box_->getText(), kGa + kHan);
    EXPECT_EQ(box_->getComposition(), "");
    EXPECT_EQ(box_->getDisplayedText(), kGa + kHan);
    router().onComposition("\xE3\x85\x8E");
    router().onKey(KeyCode::Back);  // leaving drops what was being composed
    EXPECT_EQ(box_->getText(), kGa + kHan);
    EXPECT_EQ(box_->getDisplayedText(), kGa + kHan);
}

TEST_F(EditBoxTest, PasswordShowsOneBulletPerCharacterAndPlaceholderWhenEmpty) {
    EXPECT_TRUE(box_->isShowingPlaceholder());
    EXPECT_EQ(box_->getDisplayedText(), "name");
    box_->setInputFlag(EditBox::InputFlag::Password);
    box_->beginEditing();
    router().onTextInput("pw" + kGa);
    EXPECT_EQ(box_->getText(), "pw" + kGa);
    // Three bullets for "p", "w" and one syllable, although the text is five bytes long.
    EXPECT_EQ(box_->getDisplayedText(), "\u2022\u2022\u2022");
    EXPECT_FALSE(box_->isShowingPlaceholder());
    box_->setText("");
    EXPECT_EQ(box_->getDisplayedText(), "name");
}

TEST_F(EditBoxTest, ControlCharactersAndBrokenBytesNeverEnter) {
    box_->beginEditing();
    // The line breaks and the tab are dropped, and so is 0xFF, which can't occur in UTF-8; the
    // valid characters around them stay.
    router().onTextInput("a\nb\r\t\xFF" + kGa);
    EXPECT_EQ(box_->getText(), "ab" + kGa);
}

TEST_F(EditBoxTest, SwitchingBoxesOrRemovingOneEndsItsEditing) {
    auto other = EditBox::create({100, 40});
    other->setPosition(200, 500);
    scene_->addChild(other);
    box_->beginEditing();
    other->beginEditing();
    EXPECT_FALSE(box_->isEditing());
    EXPECT_EQ(router().focused(), other.get());
    EXPECT_EQ(switches_, (std::vector<bool>{true})) << "input stays on between boxes";
    // Taking the box out of the scene and letting go of it must clear the router's focus, or the
    // next input would go to a box that is gone.
    other->removeFromParent();
    other = nullptr;
    EXPECT_EQ(router().focused(), nullptr);
    EXPECT_FALSE(router().onTextInput("x"));
    EXPECT_EQ(switches_, (std::vector<bool>{true, false}));

    // A box dropped while editing, never having been in a scene, still turns input off.
    auto loose = EditBox::create({10, 10});
    loose->beginEditing();
    loose = nullptr;
    EXPECT_FALSE(router().isActive());
    EXPECT_EQ(switches_, (std::vector<bool>{true, false, true, false}));
}

TEST_F(EditBoxTest, SdlEventsReachTheFocusedBox) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, "ok", sizeof(event.text.text) - 1);
    EXPECT_FALSE(routeSdlTextEvent(event)) << "not editing: the app keeps the event";
    box_->beginEditing();
    EXPECT_TRUE(routeSdlTextEvent(event));
    // SDL_Event is a union, so it is zeroed again to clear the earlier text. The memcpy below
    // copies three bytes without a terminator and relies on those zeros to end the string.
    event = SDL_Event{};
    event.type = SDL_TEXTEDITING;
    std::memcpy(event.edit.text, kHan.data(), kHan.size());
    EXPECT_TRUE(routeSdlTextEvent(event));
    EXPECT_EQ(box_->getDisplayedText(), "ok" + kHan);
    event = SDL_Event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_a;
    EXPECT_FALSE(routeSdlTextEvent(event)) << "letters come as text, not as keys";
    event.key.keysym.sym = SDLK_RETURN;
    EXPECT_TRUE(routeSdlTextEvent(event));
    EXPECT_FALSE(box_->isEditing());
    // The syllable still being composed when Return arrived is dropped; only committed text stays.
    EXPECT_EQ(box_->getText(), "ok");
}

TEST_F(EditBoxTest, LongTextKeepsItsEndInView) {
    SKIP_WITHOUT_FONT();
    box_->setText("a rather long name that cannot fit in the box at all");
    // The reference is used again after the second setText, so the box has to keep the same label
    // when its text changes.
    const Label& label = *box_->getLabel();
    const float right = label.getPositionX() + label.getContentSize().width;
    // Text that is too wide is shifted left until its right edge meets the padding of the 200-unit
    // box; text that fits starts at the left padding.
    EXPECT_NEAR(right, 200.0F - EditBox::kPadding, 1.0F);
    box_->setText("short");
    EXPECT_FLOAT_EQ(label.getPositionX(), EditBox::kPadding);
}

}  // namespace
}  // namespace kite::testing
