#pragma once
// Intrusive reference counting. Every engine object (nodes, actions, textures, records) derives
// from Ref and is held through Ptr<T>; a container keeps one reference per element. Objects
// are created with make<T>(...) and destroyed when the last Ptr lets go, so game code never
// sees a dangling node. WeakPtr observes an object without keeping it alive.
//
// Counts are not atomic: Refs live on the main thread only.

#include <cstddef>
#include <utility>

namespace kite {

class Ref;

namespace detail {
struct WeakControl {
    Ref* object = nullptr;
    int weakCount = 0;
};
}  // namespace detail

class Ref {
  public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() noexcept { ++refs_; }
    void release() noexcept {
        if (--refs_ == 0) {
            delete this;
        }
    }
    int referenceCount() const noexcept { return refs_; }

  protected:
    Ref() = default;
    virtual ~Ref();

  private:
    template <class T>
    friend class WeakPtr;
    detail::WeakControl* weakControl();

    int refs_ = 0;
    detail::WeakControl* weak_ = nullptr;
};

template <class T>
class Ptr {
  public:
    Ptr() noexcept = default;
    Ptr(std::nullptr_t) noexcept {}  // NOLINT(google-explicit-constructor)
    // Takes a new reference to p (which may already be shared).
    explicit Ptr(T* p) noexcept : p_(p) { acquire(); }
    Ptr(const Ptr& o) noexcept : p_(o.p_) { acquire(); }
    Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    Ptr(const Ptr<U>& o) noexcept : p_(o.get()) {  // NOLINT(google-explicit-constructor)
        acquire();
    }
    template <class U>
    Ptr(Ptr<U>&& o) noexcept : p_(o.detach()) {}  // NOLINT(google-explicit-constructor)
    ~Ptr() { drop(); }

    Ptr& operator=(Ptr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    void reset() noexcept {
        drop();
        p_ = nullptr;
    }
    // Gives up this reference without releasing it; for moving between Ptr types.
    T* detach() noexcept { return std::exchange(p_, nullptr); }

    friend bool operator==(const Ptr& a, const Ptr& b) noexcept { return a.p_ == b.p_; }
    friend bool operator==(const Ptr& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }
    friend bool operator==(const Ptr& a, const T* b) noexcept { return a.p_ == b; }

  private:
    void acquire() noexcept {
        if (p_ != nullptr) {
            p_->retain();
        }
    }
    void drop() noexcept {
        if (p_ != nullptr) {
            p_->release();
        }
    }
    T* p_ = nullptr;
};

template <class T, class... Args>
Ptr<T> make(Args&&... args) {
    return Ptr<T>(new T(std::forward<Args>(args)...));
}

template <class To, class From>
Ptr<To> dynamicPtrCast(const Ptr<From>& p) {
    return Ptr<To>(dynamic_cast<To*>(p.get()));
}

// Observes a Ref without owning it; lock() gives a Ptr while the object lives.
template <class T>
class WeakPtr {
  public:
    WeakPtr() noexcept = default;
    WeakPtr(T* p) { attach(p); }                   // NOLINT(google-explicit-constructor)
    WeakPtr(const Ptr<T>& p) { attach(p.get()); }  // NOLINT(google-explicit-constructor)
    WeakPtr(const WeakPtr& o) : control_(o.control_) {
        if (control_ != nullptr) {
            ++control_->weakCount;
        }
    }
    WeakPtr& operator=(WeakPtr o) noexcept {
        std::swap(control_, o.control_);
        return *this;
    }
    ~WeakPtr() { detachControl(); }

    Ptr<T> lock() const {
        if (control_ == nullptr || control_->object == nullptr) {
            return {};
        }
        return Ptr<T>(static_cast<T*>(control_->object));
    }
    // The object, or null once it is gone. Not an owning reference.
    T* get() const { return control_ == nullptr ? nullptr : static_cast<T*>(control_->object); }
    bool expired() const { return get() == nullptr; }

  private:
    void attach(T* p) {
        if (p != nullptr) {
            control_ = static_cast<Ref*>(p)->weakControl();
            ++control_->weakCount;
        }
    }
    void detachControl() noexcept {
        if (control_ != nullptr && --control_->weakCount == 0 && control_->object == nullptr) {
            delete control_;
        }
        control_ = nullptr;
    }
    detail::WeakControl* control_ = nullptr;
};

}  // namespace kite
