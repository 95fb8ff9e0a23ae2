#pragma once
// Renders one scene file headless into a PNG, as the game shows a screen: the root at the
// centre of the visible area of a 1200-unit-wide design space.

#include <string>
#include <vector>

#include "viewer_options.hpp"

namespace quibo::viewer {

struct RenderResult {
    bool ok = false;
    std::string error;                       // why no picture was written
    std::vector<std::string> missingAssets;  // pictures the scene asked for and did not find
    int frames = 0;                          // the timeline's duration; 0 without one
};

RenderResult renderScene(const ViewerOptions& options);

}  // namespace quibo::viewer
