#pragma once
// A headless engine with a running scene, stepped by hand, for action and scheduler tests.

#include <gtest/gtest.h>

#include "kite/core/director.hpp"
#include "kite/core/node.hpp"
#include "kite/core/scene.hpp"
#include "kite/core/view.hpp"

namespace kite::test {

inline constexpr float kFrame = 1.0F / 60.0F;

class EngineTest : public ::testing::Test {
  protected:
    EngineTest() { director.runWithScene(scene); }

    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) {
            director.stepFrame(dt, false);
        }
    }

    Ptr<Node> addNode() {
        Ptr<Node> node = Node::create();
        scene->addChild(node);
        return node;
    }

    ActionManager& actions() { return director.getActionManager(); }

    View view;
    Director director{view};
    Ptr<Scene> scene = Scene::create();
};

}  // namespace kite::test
