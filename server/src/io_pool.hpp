#pragma once
// A fixed set of threads, each running an Asio loop of its own. Connections are spread over
// them, so a connection's handlers always run on one thread and need no locks; the loops keep
// running while idle until release() lets them finish their last work and end.

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <memory>
#include <thread>
#include <vector>

namespace quibo::server {

class IoPool {
  public:
    explicit IoPool(int threads);
    ~IoPool();  // releases and joins
    IoPool(const IoPool&) = delete;
    IoPool& operator=(const IoPool&) = delete;

    // The loop the next connection goes to (round robin).
    boost::asio::io_context& next();
    // The loop that accepts connections and runs the server's own timers.
    boost::asio::io_context& first() { return *loops_.front(); }

    // Lets every loop end once it has no more work; safe from any thread.
    void release();
    // Waits for every loop to end.
    void join();

  private:
    using Guard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

    std::vector<std::unique_ptr<boost::asio::io_context>> loops_;
    std::vector<Guard> guards_;
    std::vector<std::thread> threads_;
    std::atomic<std::size_t> next_{0};
};

}  // namespace quibo::server
