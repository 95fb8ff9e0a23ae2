#pragma once
// The viewer's command line: a scene file, and how to show it.

#include <optional>
#include <string>
#include <vector>

namespace quibo::viewer {

struct ViewerOptions {
    std::string scene;  // asset name of the scene file
    int frame = -1;     // timeline frame to hold; -1 shows the tree as loaded
    std::string out = "view.png";
    std::string assets;  // the asset tree; defaults to the build's baked tree
    int width = 600;     // window pixels; the design width is always 1200
    int height = 1300;
    // A stage's backdrop and board drawn under and over the scene, as the stage lays them,
    // with sample counters on its panels.
    int land = -1;
    int board = -1;
    int seed = 1;
    // A scene drawn first, under the one viewed: a popup over its screen.
    std::string base;  // the random source of the board's colours
};

struct ParsedOptions {
    std::optional<ViewerOptions> options;
    std::string error;  // a usage fault, otherwise empty
};

ParsedOptions parseViewerOptions(const std::vector<std::string>& arguments);
std::string viewerUsage();
std::string defaultAssetRoot();

}  // namespace quibo::viewer
