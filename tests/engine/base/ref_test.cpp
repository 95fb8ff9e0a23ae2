/*
 * Checks when a reference-counted object is destroyed and what weak pointers report afterwards,
 * using a probe that counts its own destructor calls.
 */
#include "kite/base/ref.hpp"

#include <gtest/gtest.h>

namespace {

class Probe : public kite::Ref {
  public:
    explicit Probe(int* destroyed) : destroyed_(destroyed) {}
    ~Probe() override { ++*destroyed_; }

  private:
    // Points to a counter owned by the test, so it can still be read once the probe is gone.
    int* destroyed_;
};

TEST(Ref, LastPtrDestroysAndWeakPtrExpires) {
    int destroyed = 0;
    kite::WeakPtr<Probe> weak;
    {
        kite::Ptr<Probe> a = kite::make<Probe>(&destroyed);
        weak = a;
        kite::Ptr<Probe> b = a;
        EXPECT_EQ(a->referenceCount(), 2);
        a.reset();
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(weak.lock().get(), b.get());
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(weak.lock());
}

TEST(Ref, WeakPtrOutlivingManyCopies) {
    int destroyed = 0;
    kite::WeakPtr<Probe> first;
    kite::WeakPtr<Probe> second;
    {
        auto p = kite::make<Probe>(&destroyed);
        first = p;
        second = first;
    }
    // Letting go of one weak pointer after the object has died must leave the other able to
    // answer.
    first = kite::WeakPtr<Probe>();
    EXPECT_TRUE(second.expired());
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
