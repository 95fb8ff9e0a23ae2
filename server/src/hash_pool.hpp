#pragma once
// argon2id hashing (libsodium) on a small fixed set of worker threads with bounded queues:
// hashing is slow on purpose, so it never runs on the request loop, and a burst is refused at
// the queue rather than piling up without end. Checks of existing passwords (log-ins) and new
// hashes (sign-ups) wait in queues of their own and the workers take turns between them, so a
// flood of sign-ups neither fills the log-ins' queue nor takes more than half the workers'
// time while players are logging in.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quibo::server {

class HashPool {
  public:
    // `done` callbacks run on a worker thread; callers hand the result back to their own loop.
    using HashDone = std::function<void(std::optional<std::string> hash)>;
    using VerifyDone = std::function<void(bool matches)>;

    HashPool(int threads, std::size_t queueLimit, std::uint32_t memoryKiB, std::uint32_t passes);
    ~HashPool();
    HashPool(const HashPool&) = delete;
    HashPool& operator=(const HashPool&) = delete;

    // False (and `done` never called) when the queue is full.
    bool hash(std::string password, HashDone done);
    bool verify(std::string storedHash, std::string password, VerifyDone done);
    // Hashes on the calling thread, at the pool's cost (for a start-up value); empty on failure.
    std::string hashNow(std::string password) const;

    // Libsodium's own start-up; false when it cannot run here.
    static bool initialize();

  private:
    using Queue = std::deque<std::function<void()>>;
    bool enqueue(Queue& queue, std::function<void()> job);
    void work();
    // The next job to run, taking turns between the queues; under the mutex.
    std::function<void()> takeNext();

    std::size_t queueLimit_;
    std::uint64_t opsLimit_;
    std::size_t memoryBytes_;
    std::mutex mutex_;
    std::condition_variable wake_;
    Queue checks_;
    Queue newHashes_;
    bool checksNext_ = true;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace quibo::server
