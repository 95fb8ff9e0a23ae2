/*
 * Exercises the texture cache both ways: loading at once, and loading on worker threads with the
 * result handed over on the main thread. A finished asynchronous load waits in the main thread
 * queue, and its callback runs when a test drains that queue, so draining stands in for a frame.
 * Tests that wait for workers pump through runFramesUntil, while others drain once by hand where
 * no worker is needed. Callbacks capture local variables by reference, so a test has to collect
 * its results, or destroy the cache, before it returns.
 */
#include <chrono>
#include <thread>

#include "gfx_fixture.hpp"
#include "kite/gfx/sprite.hpp"

namespace kite::testing {
namespace {

class TextureCacheTest : public GfxTest {
  protected:
    // Runs frames (queue drains) until `done` holds; false after a few seconds.
    template <class Pred>
    bool runFramesUntil(Pred done) {
        // The steady clock is immune to changes of the system time. The condition is tested before
        // the deadline, so a result that arrives late but in time for the check still counts.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            // The flag is up only while the queue drains, which lets a callback tell whether it
            // was run from a frame.
            inFrame_ = true;
            MainThreadQueue::instance().drain();
            inFrame_ = false;
            ++frames_;
            // The short sleep gives the workers time to run instead of spinning on an empty queue.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool inFrame_ = false;
    int frames_ = 0;
};

TEST_F(TextureCacheTest, LoadsOnceAndSharesByName) {
    Ptr<Texture> first = cache_->addImage("red.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getPixelsWide(), 32);
    EXPECT_EQ(first->getKey(), "red.png");
    EXPECT_FALSE(first->isPlaceholder());
    EXPECT_EQ(cache_->addImage("red.png"), first);
    EXPECT_EQ(cache_->getTextureForKey("red.png"), first);
    // A lookup for a picture not yet loaded finds nothing and does not load it, nor is it recorded
    // as a failed lookup.
    EXPECT_FALSE(cache_->getTextureForKey("quadrants.png"));
    EXPECT_EQ(cache_->size(), 1U);
    EXPECT_TRUE(cache_->failedLookups().empty());
}

TEST_F(TextureCacheTest, SixteenBitFormatStillDrawsTheRightColour) {
    Ptr<Texture> texture = cache_->addImage("quadrants.png", PixelFormat::RGB565);
    ASSERT_TRUE(texture);
    // Stored in 16 bits where the renderer keeps them, else in 32.
    EXPECT_EQ(texture->getPixelFormat(), Texture::storedFormat(*renderer_, PixelFormat::RGB565));
    auto sprite = Sprite::create(texture);
    sprite->setPosition(100, 100);
    render(*sprite);
    // The tolerance is 8 because red and blue have 5 bits each in this format: dropping the low
    // bits turns 255 into 248, which is 7 off.
    EXPECT_TRUE(near(at(84, 116), kRed, 8)) << at(84, 116);
    EXPECT_TRUE(near(at(116, 84), kWhite, 8)) << at(116, 84);
}

TEST_F(TextureCacheTest, RemovingKeepsTexturesThatAreStillInUse) {
    Ptr<Texture> kept = cache_->addImage("red.png");
    // The returned pointers are dropped at once, so these two pictures have no holder but the
    // cache.
    cache_->addImage("quadrants.png");
    cache_->addImage("nine.png");
    cache_->removeUnusedTextures();
    EXPECT_EQ(cache_->size(), 1U);
    EXPECT_EQ(cache_->getTextureForKey("red.png"), kept);

    // Removal by name takes no account of holders, unlike removeUnusedTextures. The texture lives
    // on through the local pointer, but the cache forgets it and the next request makes a new
    // object. As the old one is still alive, the pointers cannot match by a reused address.
    cache_->removeTexture("red.png");
    EXPECT_FALSE(cache_->getTextureForKey("red.png"));
    EXPECT_EQ(kept->getPixelsWide(), 32);  // the holder's reference still works
    EXPECT_NE(cache_->addImage("red.png"), kept);

    cache_->addImage("digits.png");
    cache_->removeAll();
    EXPECT_EQ(cache_->size(), 0U);
}

TEST_F(TextureCacheTest, PlaceholderIsAMarkedCheckerOfSixtyFour) {
    const Ptr<Texture>& placeholder = cache_->placeholder();
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->isPlaceholder());
    EXPECT_EQ(placeholder->getPixelsWide(), Texture::kPlaceholderSize);
    // A second call must return the same object, because sprites that failed to load are expected
    // to share it.
    EXPECT_EQ(cache_->placeholder(), placeholder);
    EXPECT_FALSE(cache_->addImage(""));
}

TEST_F(TextureCacheTest, AsyncPicturesArriveOnLaterFramesOnTheMainThread) {
    std::vector<Ptr<Texture>> arrived;
    bool calledOutsideFrame = false;
    const auto mainThread = std::this_thread::get_id();
    bool calledOffMain = false;
    for (int i = 0; i < 10; ++i) {
        cache_->addImageAsync("async_" + std::to_string(i) + ".png", [&](Ptr<Texture> texture) {
            // The flags are only ever raised, so one wrong callback among the ten is remembered
            // whatever the others do.
            calledOutsideFrame |= !inFrame_;
            calledOffMain |= std::this_thread::get_id() != mainThread;
            arrived.push_back(std::move(texture));
        });
    }
    // Nothing can have arrived yet, however fast the workers are, because the queue has not been
    // drained since the requests.
    EXPECT_TRUE(arrived.empty());
    EXPECT_EQ(cache_->pendingAsyncLoads(), 10U);
    ASSERT_TRUE(runFramesUntil([&] { return arrived.size() == 10; }));
    EXPECT_FALSE(calledOutsideFrame);
    EXPECT_FALSE(calledOffMain);
    EXPECT_GE(frames_, 1);
    for (const auto& texture : arrived) {
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->getPixelsWide(), 8);
        // By the time a callback has run, the texture is also in the cache under its own key.
        EXPECT_EQ(cache_->getTextureForKey(texture->getKey()), texture);
    }
    EXPECT_EQ(cache_->size(), 10U);
    EXPECT_EQ(cache_->pendingAsyncLoads(), 0U);
}

TEST_F(TextureCacheTest, OneWorkerCompletesInRequestOrder) {
    // The old cache is destroyed first; assigning directly would construct the new one while the
    // old was still alive.
    cache_.reset();
    cache_ = std::make_unique<TextureCache>(*renderer_, 1);
    std::vector<std::string> order;
    std::vector<std::string> asked;
    // Names are requested from 9 down to 0, so results sorted by name could not pass for request
    // order.
    for (int i = 9; i >= 0; --i) {
        asked.push_back("async_" + std::to_string(i) + ".png");
        cache_->addImageAsync(asked.back(),
                              [&](Ptr<Texture> texture) { order.push_back(texture->getKey()); });
    }
    ASSERT_TRUE(runFramesUntil([&] { return order.size() == 10; }));
    EXPECT_EQ(order, asked);
}

TEST_F(TextureCacheTest, FailedAsyncPictureStillCompletesWithNull) {
    int calls = 0;
    // Starting from a real texture makes the final null meaningful: only the callback can have put
    // it there.
    Ptr<Texture> result = cache_->placeholder();  // anything non-null
    cache_->addImageAsync("missing_async.png", [&](Ptr<Texture> texture) {
        ++calls;
        result = std::move(texture);
    });
    // A texture arriving here would add 100, giving 101 instead of 2. The wait below accepts 2 or
    // more so that this ends it too, and the exact check then fails.
    cache_->addImageAsync("broken.png", [&](Ptr<Texture> texture) { calls += texture ? 100 : 1; });
    ASSERT_TRUE(runFramesUntil([&] { return calls >= 2; }));
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(result);
    EXPECT_EQ(countLogLinesWith("cannot load picture missing_async.png"), 1);
    EXPECT_EQ(countLogLinesWith("cannot load picture broken.png"), 1);
    EXPECT_EQ(cache_->failedLookups().size(), 2U);
}

TEST_F(TextureCacheTest, CachedNameCallsBackOnTheNextFrameNotInline) {
    Ptr<Texture> cached = cache_->addImage("red.png");
    Ptr<Texture> got;
    int calls = 0;
    cache_->addImageAsync("red.png", [&](Ptr<Texture> texture) {
        ++calls;
        got = std::move(texture);
    });
    EXPECT_EQ(calls, 0);
    // One drain is enough and no worker is waited for: the cached texture is already queued for
    // its callback.
    MainThreadQueue::instance().drain();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, cached);
}

TEST_F(TextureCacheTest, RequestsForOnePictureInFlightShareOneTexture) {
    std::vector<Ptr<Texture>> got;
    for (int i = 0; i < 3; ++i) {
        cache_->addImageAsync("digits.png", [&](Ptr<Texture> texture) { got.push_back(texture); });
    }
    // Pending loads count pictures, not requests: three requests for one name are one load, yet
    // each callback still runs.
    EXPECT_EQ(cache_->pendingAsyncLoads(), 1U);
    ASSERT_TRUE(runFramesUntil([&] { return got.size() == 3; }));
    ASSERT_TRUE(got[0]);
    EXPECT_EQ(got[1], got[0]);
    EXPECT_EQ(got[2], got[0]);
}

TEST_F(TextureCacheTest, DestroyedWithLoadsInFlightNeverCallsBack) {
    int calls = 0;
    // The pause grows from 0 to 2 milliseconds over the rounds, so the cache is destroyed with its
    // loads at different stages.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 10; ++i) {
            cache_->addImageAsync("async_" + std::to_string(i) + ".png",
                                  [&](const Ptr<Texture>&) { ++calls; });
        }
        // Give the workers a moment so some results are already queued for the main thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(round));
        cache_.reset();
        // Draining after the cache is gone runs whatever its workers had already queued; those
        // entries must neither touch the dead cache nor call back.
        MainThreadQueue::instance().drain();
        cache_ = std::make_unique<TextureCache>(*renderer_);
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(TextureCache::getInstance(), cache_.get());
}

}  // namespace
}  // namespace kite::testing
