// quibo_viewer SCENE.csb [--frame N] [--out FILE.png] [--assets DIR] [--size WxH]
// [--land L --board N] [--seed S] [--base UNDER.csb]: renders a scene file headless to a PNG. Exits
// 1 when no picture was written, 2 when it was but the scene asked for pictures the tree lacks.

#include <cstdio>
#include <string>
#include <vector>

#include "render.hpp"
#include "viewer_options.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const quibo::viewer::ParsedOptions parsed = quibo::viewer::parseViewerOptions(arguments);
    if (!parsed.options) {
        std::fprintf(stderr, "quibo_viewer: %s\n%s\n", parsed.error.c_str(),
                     quibo::viewer::viewerUsage().c_str());
        return 1;
    }
    const quibo::viewer::RenderResult result = quibo::viewer::renderScene(*parsed.options);
    if (!result.ok) {
        std::fprintf(stderr, "quibo_viewer: %s\n", result.error.c_str());
        return 1;
    }
    for (const std::string& name : result.missingAssets) {
        std::fprintf(stderr, "quibo_viewer: missing picture %s\n", name.c_str());
    }
    std::printf("%s (timeline of %d frames)\n", parsed.options->out.c_str(), result.frames);
    return result.missingAssets.empty() ? 0 : 2;
}
