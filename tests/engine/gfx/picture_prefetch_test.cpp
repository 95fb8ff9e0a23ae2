// Pictures decoded ahead (while the window comes up) are taken by the cache once each.

#include "kite/gfx/picture_prefetch.hpp"

#include "gfx_fixture.hpp"

namespace kite::testing {
namespace {

using PicturePrefetchTest = GfxTest;

// The prefetch runs once per process, as it does for the first screen of a run.
TEST_F(PicturePrefetchTest, TheCacheTakesEachPrefetchedPictureOnceAndReportsMissingOnesAsUsual) {
    prefetchPictures({"quadrants.png", "missing_early.png", "nine.png"});
    cache_->setPictureScale(0.5F);
    Ptr<Texture> texture = cache_->addImage("quadrants.png");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getPixelsWide() * 2, static_cast<int>(texture->getContentSize().width));
    EXPECT_FALSE(detail::takePrefetched("quadrants.png"));  // the cache has taken it

    EXPECT_FALSE(cache_->addImage("missing_early.png"));
    EXPECT_EQ(countLogLinesWith("cannot load picture missing_early.png"), 1);

    // Taken by hand it is the decoded file, once.
    std::shared_ptr<SDL_Surface> nine = detail::takePrefetched("nine.png");
    ASSERT_TRUE(nine);
    EXPECT_EQ(nine->w, 30);
    EXPECT_EQ(nine->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
    EXPECT_FALSE(detail::takePrefetched("nine.png"));
    EXPECT_FALSE(detail::takePrefetched("red.png"));  // never asked for
}

}  // namespace
}  // namespace kite::testing
