#include "io_pool.hpp"

#include <pthread.h>

#include <boost/asio/post.hpp>

namespace quibo::server {

IoPool::IoPool(int threads) {
    const auto count = static_cast<std::size_t>(threads < 1 ? 1 : threads);
    for (std::size_t i = 0; i < count; ++i) {
        // One thread per loop: Asio may skip its internal locking.
        loops_.push_back(std::make_unique<boost::asio::io_context>(1));
        guards_.emplace_back(loops_.back()->get_executor());
    }
    for (auto& loop : loops_) {
        threads_.emplace_back([&context = *loop] {
            pthread_setname_np(pthread_self(), "quibo-io");
            context.run();
        });
    }
}

IoPool::~IoPool() {
    release();
    join();
}

boost::asio::io_context& IoPool::next() {
    return *loops_[next_.fetch_add(1, std::memory_order_relaxed) % loops_.size()];
}

void IoPool::release() {
    // Each guard is reset on its own loop's thread, so no guard is touched by two threads.
    for (std::size_t i = 0; i < loops_.size(); ++i) {
        boost::asio::post(*loops_[i], [this, i] { guards_[i].reset(); });
    }
}

void IoPool::join() {
    for (std::thread& thread : threads_) {
        if (thread.joinable()) {
            thread.join();
        }
    }
}

}  // namespace quibo::server
