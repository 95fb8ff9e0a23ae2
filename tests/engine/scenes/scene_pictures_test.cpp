// Listing the pictures of a scene file, so a screen can have them decoded before it builds.

#include <string>
#include <vector>

#include "kite/scenes/scene_reader.hpp"
#include "scene_fixture.hpp"

namespace kite::testing {
namespace {

using ScenePicturesTest = SceneFileTest;
using Names = std::vector<std::string>;

TEST_F(ScenePicturesTest, ListsEachPictureOnceIncludingNestedFilesAndNothingUnsafe) {
    struct Case {
        const char* file;
        Names pictures;
    };
    const Case cases[] = {
        // Its own sprites and button plus the nested header's picture, each once.
        {"main.csb", {"pics/red.png", "pics/quadrants.png"}},
        // Names that leave the asset tree are not pictures to load.
        {"escape.csb", {}},
        // Files that include each other end.
        {"loop_a.csb", {}},
        {"missing.csb", {}},
        {"broken.csb", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(SceneReader::listPictures(c.file), c.pictures);
    }
}

}  // namespace
}  // namespace kite::testing
