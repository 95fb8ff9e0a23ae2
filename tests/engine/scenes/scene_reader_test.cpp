/*
 * Loads scene files and inline JSON through SceneReader and compares the node trees that come out
 * with what the descriptions ask for. One fixture loads main.csb before each test and looks nodes
 * up by name. The other loads nothing, so each test there brings its own faulty or special input.
 * Faults are checked in two places: the tree, which should degrade to plain nodes or defaults, and
 * the captured log, whose matching lines are counted. The shared base fixture supplies the engine,
 * the asset folder and that log.
 */
#include "kite/scenes/scene_reader.hpp"

#include "kite/fx/particle_system.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/ui/button.hpp"
#include "kite/ui/image_view.hpp"
#include "kite/ui/layout.hpp"
#include "kite/ui/loading_bar.hpp"
#include "kite/ui/scroll_view.hpp"
#include "kite/ui/text.hpp"
#include "kite/ui/text_field_placeholder.hpp"
#include "scene_fixture.hpp"

namespace kite::testing {
namespace {

// Gives each test its own freshly loaded copy of main.csb. The tree is not in the running scene
// until a test adds it.
class SceneReaderTest : public SceneFileTest {
  protected:
    void SetUp() override {
        root_ = SceneReader::load("main.csb");
        ASSERT_TRUE(root_);
    }
    // Searches the whole tree below the root, not just its direct children, and returns the node
    // as a T or a class derived from it. A missing name and a wrong type both record a failure and
    // give null, so callers assert on the pointer before using it.
    template <class T>
    T* child(const char* name) {
        Node* node = root_->findDescendantByName(name);
        EXPECT_NE(node, nullptr) << name;
        auto* typed = dynamic_cast<T*>(node);
        EXPECT_NE(typed, nullptr) << name << " has the wrong type";
        return typed;
    }
    // Owns the tree. The raw pointers the tests take from it are valid only as long as this is
    // held.
    Ptr<Node> root_;
};

TEST_F(SceneReaderTest, CommonPropertiesLandOnTheNodes) {
    EXPECT_EQ(root_->getName(), "root");
    EXPECT_EQ(root_->getContentSize(), (Size{1200, 2600}));
    auto* hero = child<Sprite>("hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getTag(), 42);
    EXPECT_EQ(hero->getPosition(), (Vec2{100, 200}));
    EXPECT_EQ(hero->getAnchorPoint(), (Vec2{0.5F, 0}));
    // The two factors differ, so a reader that applied one of them to both axes would be caught.
    EXPECT_FLOAT_EQ(hero->getScaleX(), 2.0F);
    EXPECT_FLOAT_EQ(hero->getScaleY(), 0.5F);
    EXPECT_FLOAT_EQ(hero->getRotation(), 30.0F);
    EXPECT_TRUE(hero->isFlippedX());
    EXPECT_FALSE(hero->isFlippedY());
    EXPECT_EQ(hero->getOpacity(), 128);
    EXPECT_EQ(hero->getColor(), (Color3B{255, 0, 0}));
    EXPECT_EQ(hero->getLocalZOrder(), 5);
    // The sprite keeps its picture's size.
    EXPECT_EQ(hero->getContentSize(), (Size{32, 32}));
    // Having a texture is not proof that the picture loaded, since a texture can also be a
    // placeholder; hence the second check.
    ASSERT_TRUE(hero->getTexture());
    EXPECT_FALSE(hero->getTexture()->isPlaceholder());

    Node* hidden = root_->getChildByName("hidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_FLOAT_EQ(hidden->getScaleY(), 3.0F);
    EXPECT_EQ(hidden->getPosition(), (Vec2{7, 8}));
    // Drawn in z order: "hidden" (z -2) comes first, "hero" (z 5) last.
    EXPECT_EQ(root_->getChildren().front().get(), hidden);
    EXPECT_EQ(root_->getChildren().back().get(), hero);
}

TEST_F(SceneReaderTest, WidgetsCarryTheirOwnProperties) {
    auto* panel = child<Layout>("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getContentSize(), (Size{400, 300}));
    EXPECT_TRUE(panel->isClippingEnabled());
    EXPECT_EQ(panel->getBackgroundColor(), (Color4B{0, 0, 255, 128}));

    auto* button = child<Button>("button_OK");
    ASSERT_NE(button, nullptr);
    // child() would find the button at any depth, so its place directly under the panel is checked
    // separately, and the path lookup has to lead to the same node.
    EXPECT_EQ(button->getParent(), panel);
    EXPECT_EQ(root_->findByPath("panel/button_OK"), button);
    EXPECT_EQ(button->getTitleText(), "OK");
    EXPECT_EQ(button->getShownState(), 0);

    auto* text = child<Text>("label");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Hello");
    EXPECT_EQ(text->getLabel()->getTextColor(), (Color4B{0, 255, 0, 255}));

    auto* icon = child<ImageView>("icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getTextureName(), "pics/quadrants.png");
    EXPECT_TRUE(icon->isTouchEnabled());

    auto* bar = child<LoadingBar>("bar");
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getPercent(), 40.0F);
    EXPECT_EQ(bar->getDirection(), LoadingBar::Direction::Right);

    auto* list = child<ScrollView>("list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getContentSize(), (Size{300, 400}));
    // The inner container is 1000 high in a view 400 high and equally wide, which leaves 600 to
    // scroll, vertically only.
    EXPECT_EQ(list->getInnerContainerSize(), (Size{300, 1000}));
    // Children of a scroll view scroll with its inner container.
    Node* row = child<Node>("row0");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getParent(), list->getInnerContainer());

    auto* field = child<TextFieldPlaceholder>("name_field");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getPlaceholder(), "Your name");
    EXPECT_EQ(field->getMaxLength(), 12);
    EXPECT_FLOAT_EQ(field->getFontSize(), 28.0F);
    EXPECT_TRUE(field->isPasswordEnabled());
    EXPECT_EQ(field->getContentSize(), (Size{500, 60}));

    auto* fx = child<ParticleSystem>("fx");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->config().totalParticles, 20);
}

TEST_F(SceneReaderTest, ANestedFileBecomesASubtreeWithTheOuterProperties) {
    Node* header = root_->getChildByName("header");
    ASSERT_NE(header, nullptr);
    // The referencing node's name and position win over the nested root's.
    EXPECT_EQ(header->getPosition(), (Vec2{0, 2400}));
    EXPECT_EQ(header->getContentSize(), (Size{1200, 200}));
    // The logo is a direct child of the header, so the nested file adds no extra level between the
    // referencing node and its contents.
    EXPECT_NE(dynamic_cast<Sprite*>(header->getChildByName("logo")), nullptr);
    // Paths run on into the nested file, starting from the referencing node's name.
    EXPECT_EQ(root_->findByPath("header/title")->getTag(), 7);
}

TEST_F(SceneReaderTest, AnUnknownTypeBecomesAPlainNodeAndIsLogged) {
    Node* mystery = root_->getChildByName("mystery");
    ASSERT_NE(mystery, nullptr);
    // typeid of the dereferenced pointer gives the object's real class. A dynamic_cast to Node
    // would also accept a sprite or a widget.
    EXPECT_EQ(typeid(*mystery), typeid(Node));
    EXPECT_EQ(mystery->getPosition(), (Vec2{1, 2}));
    // The line was logged during SetUp. It can still be counted because the base fixture captures
    // the log from its constructor on.
    EXPECT_EQ(countLogged("unknown node type 'hologram'"), 1);
}

TEST_F(SceneReaderTest, TheSceneRunsWhenAdded) {
    driver_.scene()->addChild(root_);
    // Ten steps are a sixth of a second, enough for the emitter to have live particles. The count
    // is read only after the tree has joined the running scene and been stepped.
    driver_.stepFrames(10);
    EXPECT_GT(child<ParticleSystem>("fx")->getParticleCount(), 0U);
}

TEST_F(SceneReaderTest, TextsTakeTheirAlignmentAndOutline) {
    // The four texts cover a set alignment, no alignment, an unknown word and an outline. The
    // unknown "sideways" must end up like the missing value, at Left, and not fail the load.
    auto loaded = SceneReader::loadFromText(
        R"({"root": {"children": [
              {"type": "text", "name": "centred", "hAlign": "center", "vAlign": "bottom"},
              {"type": "text", "name": "plain"},
              {"type": "text", "name": "odd", "hAlign": "sideways"},
              {"type": "text", "name": "outlined", "outlineColor": [10, 20, 30], "outlineWidth": 4}]}})",
        "inline");
    ASSERT_TRUE(loaded.root);
    auto label = [&](const char* name) {
        return dynamic_cast<Text*>(loaded.root->getChildByName(name))->getLabel();
    };
    EXPECT_EQ(label("centred")->getHorizontalAlignment(), TextHAlignment::Center);
    EXPECT_EQ(label("centred")->getVerticalAlignment(), TextVAlignment::Bottom);
    EXPECT_EQ(label("plain")->getHorizontalAlignment(), TextHAlignment::Left);
    EXPECT_EQ(label("odd")->getHorizontalAlignment(), TextHAlignment::Left);
    EXPECT_EQ(label("outlined")->getOutlineWidth(), 4);
    // Blue is the last of the three listed numbers, so 30 here shows that the list is read in red,
    // green, blue order.
    EXPECT_EQ(label("outlined")->getOutlineColor().b, 30);
    EXPECT_EQ(label("plain")->getOutlineWidth(), 0);
}

// Loads nothing in SetUp, so the exact log counts below concern only what the test itself loads.
class SceneReaderErrorTest : public SceneFileTest {};

TEST_F(SceneReaderErrorTest, MissingOrBrokenFilesGiveNullAndOneLogLine) {
    for (const char* name : {"missing.csb", "broken.csb", "noroot.csb", "array.csb"}) {
        EXPECT_FALSE(SceneReader::load(name)) << name;
        // Lines from all four files pile up in one log, so the count searches for the file's own
        // name and stays at one for each.
        EXPECT_EQ(countLogged(std::string("scene ") + name), 1) << name;
    }
}

TEST_F(SceneReaderErrorTest, FilesIncludingThemselvesStopWithAPlainNode) {
    auto root = SceneReader::load("loop_a.csb");
    ASSERT_TRUE(root);
    Node* b = root->getChildByName("b");
    ASSERT_NE(b, nullptr);
    Node* again = b->getChildByName("again");
    ASSERT_NE(again, nullptr);
    // The chain is followed for one round: the root, then "b", then "again", where loop_a.csb
    // turns up a second time. That node stays in the tree but gets no children.
    EXPECT_EQ(again->getChildrenCount(), 0U);
    EXPECT_EQ(countLogged("loop_a.csb includes itself"), 1);
}

TEST_F(SceneReaderErrorTest, NamesLeavingTheAssetTreeAreRefused) {
    auto root = SceneReader::load("escape.csb");
    ASSERT_TRUE(root);
    Node* outside = root->getChildByName("outside");
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside->getChildrenCount(), 0U);
    auto* absolute = dynamic_cast<Sprite*>(root->getChildByName("absolute"));
    ASSERT_NE(absolute, nullptr);
    // The sprite itself is still made; only its picture is refused. Together with the nested file
    // of "outside" that accounts for the two log lines expected below.
    EXPECT_FALSE(absolute->getTexture());
    EXPECT_EQ(countLogged("outside the asset tree"), 2);
}

TEST_F(SceneReaderErrorTest, PropertiesOfTheWrongKindAreIgnored) {
    auto loaded = SceneReader::loadFromText(
        R"({"root": {"name": 5, "position": "left", "scale": [1], "opacity": "x",
                     "children": {"not": "a list"}, "tag": 3}})",
        "inline");
    ASSERT_TRUE(loaded.root);
    EXPECT_EQ(loaded.root->getName(), "");
    EXPECT_EQ(loaded.root->getPosition(), (Vec2{0, 0}));
    EXPECT_FLOAT_EQ(loaded.root->getScale(), 1.0F);
    EXPECT_EQ(loaded.root->getOpacity(), 255);
    // The one valid property is still applied, so a wrong kind costs only the property concerned
    // and not the whole node.
    EXPECT_EQ(loaded.root->getTag(), 3);
    EXPECT_EQ(countLogged("is not a list"), 1);
}

TEST_F(SceneReaderErrorTest, DeepTreesAreCutInsteadOfExhaustingTheStack) {
    // Builds 500 nested levels around an empty node. With two levels the text would be {"root":
    // {"children": [{"children": [{}]}]}}: each opening piece needs its own "]}", and the last
    // brace closes the outer object.
    std::string text = R"({"root": )";
    for (int i = 0; i < 500; ++i) {
        text += R"({"children": [)";
    }
    text += "{}";
    for (int i = 0; i < 500; ++i) {
        text += "]}";
    }
    text += "}";
    auto loaded = SceneReader::loadFromText(text, "deep");
    ASSERT_TRUE(loaded.root);
    // The tree is cut at one place and reported once, not again for each level below it.
    EXPECT_EQ(countLogged("nested deeper"), 1);
}

TEST_F(SceneReaderErrorTest, GamesAddTheirOwnNodeTypes) {
    // The factory receives the node's JSON and handles only what is special to its type; a missing
    // "colour" gives 0. It never sets the name, so the name checked below shows that the reader
    // applies the common properties to the returned node itself.
    SceneReader::registerNodeType("gem", [](const nlohmann::json& desc) {
        auto node = Node::create();
        node->setTag(desc.value("colour", 0));
        return node;
    });
    auto loaded =
        SceneReader::loadFromText(R"({"root": {"type": "gem", "colour": 3, "name": "g"}})", "gem");
    ASSERT_TRUE(loaded.root);
    EXPECT_EQ(loaded.root->getTag(), 3);
    EXPECT_EQ(loaded.root->getName(), "g");
}

TEST_F(SceneReaderErrorTest, AParticleWithoutAUsableDescriptionIsAPlainNode) {
    auto loaded = SceneReader::loadFromText(
        R"({"root": {"type": "particle", "file": "fx/none.plist", "name": "p"}})", "fx");
    ASSERT_TRUE(loaded.root);
    // The fallback is exactly a Node, yet it keeps its name, so code that looks it up still finds
    // it.
    EXPECT_EQ(typeid(*loaded.root), typeid(Node));
    EXPECT_EQ(loaded.root->getName(), "p");
    EXPECT_EQ(countLogged("particles fx/none.plist"), 1);
}

}  // namespace
}  // namespace kite::testing
