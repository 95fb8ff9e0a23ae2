#include "kite/core/node.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kite/core/director.hpp"
#include "kite/core/scene.hpp"
#include "kite/core/view.hpp"

namespace kite {
namespace {

std::vector<std::string> childNames(Node& parent) {
    std::vector<std::string> names;
    for (const auto& child : parent.getChildren()) {
        names.push_back(child->getName());
    }
    return names;
}

Ptr<Node> named(std::string_view name) {
    auto node = Node::create();
    node->setName(name);
    return node;
}

TEST(NodeTree, ChildrenAreOrderedByZThenArrival) {
    auto parent = Node::create();
    parent->addChild(named("a"), 1);
    parent->addChild(named("b"), 0);
    parent->addChild(named("c"), 1);
    parent->addChild(named("d"), -1);
    EXPECT_EQ(childNames(*parent), (std::vector<std::string>{"d", "b", "a", "c"}));
    parent->reorderChild(parent->getChildByName("b"), 1);
    EXPECT_EQ(childNames(*parent), (std::vector<std::string>{"d", "a", "c", "b"}));
}

TEST(NodeTree, LookupByTagNameAndPath) {
    auto root = Node::create();
    auto panel = named("panel");
    auto button = named("button_OK");
    button->setTag(7);
    panel->addChild(button);
    root->addChild(panel);
    EXPECT_EQ(root->getChildByName("button_OK"), nullptr);  // not a direct child
    EXPECT_EQ(root->findDescendantByName("button_OK"), button.get());
    EXPECT_EQ(root->findByPath("panel/button_OK"), button.get());
    EXPECT_EQ(root->findByPath("panel/missing"), nullptr);
    EXPECT_EQ(panel->getChildByTag(7), button.get());
    EXPECT_EQ(button->getParent(), panel.get());
}

TEST(NodeTree, RemovedChildKeptByAHandleIsDetachedNotDangling) {
    auto parent = Node::create();
    auto child = named("child");
    parent->addChild(child);
    EXPECT_EQ(child->referenceCount(), 2);
    child->removeFromParent();
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->referenceCount(), 1);
    EXPECT_EQ(parent->getChildrenCount(), 0U);
}

TEST(NodeGeometry, TransformsRoundTripThroughScaleRotationAndAnchor) {
    auto parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2.0F);
    auto child = Node::create();
    child->setContentSize({50, 20});
    child->setAnchorPoint({0.5F, 0.5F});
    child->setPosition(10, 10);
    child->setRotation(90.0F);  // clockwise
    parent->addChild(child);

    // The anchor lands on the child's position in the parent: (100 + 2*10, 200 + 2*10).
    const Vec2 anchorWorld = child->convertToWorldSpace(child->getAnchorPointInPoints());
    EXPECT_NEAR(anchorWorld.x, 120.0F, 1e-3F);
    EXPECT_NEAR(anchorWorld.y, 220.0F, 1e-3F);
    // A step along the child's x axis goes down in the world after a clockwise quarter turn.
    const Vec2 along = child->convertToWorldSpaceAR({1, 0});
    EXPECT_NEAR(along.x, 120.0F, 1e-3F);
    EXPECT_NEAR(along.y, 218.0F, 1e-3F);
    const Vec2 back = child->convertToNodeSpace({133.0F, 207.0F});
    const Vec2 again = child->convertToWorldSpace(back);
    EXPECT_NEAR(again.x, 133.0F, 1e-3F);
    EXPECT_NEAR(again.y, 207.0F, 1e-3F);
}

TEST(NodeGeometry, BoundingBoxIsInTheParentsSpace) {
    auto node = Node::create();
    node->setContentSize({100, 40});
    node->setAnchorPoint({0.5F, 0.0F});
    node->setPosition(300, 50);
    node->setScale(0.5F);
    const Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 275.0F, 1e-3F);
    EXPECT_NEAR(box.origin.y, 50.0F, 1e-3F);
    EXPECT_NEAR(box.size.width, 50.0F, 1e-3F);
    EXPECT_NEAR(box.size.height, 20.0F, 1e-3F);
}

TEST(NodeColour, OpacityPassesDownButColourStaysTheNodesOwn) {
    auto parent = Node::create();
    auto child = Node::create();
    auto grandchild = Node::create();
    child->addChild(grandchild);
    parent->addChild(child);
    parent->setOpacity(128);
    child->setOpacity(128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    // A black shade with a popup on it: the popup keeps its own colours.
    parent->setColor({0, 0, 0});
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
    EXPECT_EQ(parent->getDisplayedColor(), (Color3B{0, 0, 0}));
    // A child added later takes on what its new parent shows.
    auto late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 128);
    EXPECT_EQ(late->getDisplayedColor(), Color3B::WHITE);
}

TEST(NodeColour, ASubtreeIsTintedOnlyWhereItAsksForIt) {
    auto parent = Node::create();
    auto child = Node::create();
    auto grandchild = Node::create();
    child->addChild(grandchild);
    parent->addChild(child);
    parent->setColor({255, 0, 255});
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{255, 0, 255}));
    // The child passes on nothing of its own accord, so the tint stops there.
    EXPECT_EQ(grandchild->getDisplayedColor(), Color3B::WHITE);
    child->setCascadeColorEnabled(true);
    EXPECT_EQ(grandchild->getDisplayedColor(), (Color3B{255, 0, 255}));
    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(grandchild->getDisplayedColor(), Color3B::WHITE);
}

TEST(NodeLifecycle, RemovingWithCleanupStopsSchedules) {
    View view;
    Director director(view);
    director.runWithScene(Scene::create());
    director.stepFrame(0.0F, false);
    auto node = Node::create();
    director.getRunningScene()->addChild(node);
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 0.0F, "tick");
    director.stepFrame(1.0F / 60.0F, false);
    EXPECT_EQ(ticks, 1);
    node->removeFromParent();
    director.stepFrame(1.0F / 60.0F, false);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(node->isRunning());
}

}  // namespace
}  // namespace kite
