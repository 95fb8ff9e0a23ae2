/*
 * Runs password hashing and checking as queued jobs on worker threads. hash() and verify() wrap
 * their arguments in a job, enqueue() accepts or refuses it under the mutex, and a worker in
 * work() picks it through takeNext(), runs it with the mutex released and calls its callback.
 * hashNow() bypasses the queues. initialize() has to succeed before the libsodium calls here are
 * used.
 */
#include "hash_pool.hpp"

#include <pthread.h>
#include <sodium.h>

#include <array>

namespace quibo::server {
namespace {

void wipe(std::string& secret) {
    if (!secret.empty()) {
        sodium_memzero(secret.data(), secret.size());
    }
}

}  // namespace

bool HashPool::initialize() {
    // sodium_init() returns 1 when the library is already set up, so a repeated call also counts
    // as success.
    return sodium_init() >= 0;
}

HashPool::HashPool(int threads, std::size_t queueLimit, std::uint32_t memoryKiB,
                   std::uint32_t passes)
    : queueLimit_(queueLimit), opsLimit_(passes), memoryBytes_(std::size_t{memoryKiB} * 1024) {
    for (int i = 0; i < threads; ++i) {
        threads_.emplace_back([this] {
            pthread_setname_np(pthread_self(), "quibo-hash");
            work();
        });
    }
}

HashPool::~HashPool() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the mutex, so a worker between testing its wait condition and falling asleep
        // cannot miss the wake-up and leave join() waiting for ever.
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

bool HashPool::enqueue(Queue& queue, std::function<void()> job) {
    {
        const std::lock_guard lock(mutex_);
        if (stopping_ || queue.size() >= queueLimit_) {
            return false;
        }
        queue.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

// At least one queue must hold a job. From the initial state, with checks A, B and new hashes X, Y
// waiting, the order is A, X, B, Y; while one queue is empty, the other is served without skipping
// turns.
std::function<void()> HashPool::takeNext() {
    Queue* first = checksNext_ ? &checks_ : &newHashes_;
    Queue* second = checksNext_ ? &newHashes_ : &checks_;
    Queue& from = first->empty() ? *second : *first;
    checksNext_ = &from != &checks_;
    std::function<void()> job = std::move(from.front());
    from.pop_front();
    return job;
}

void HashPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock,
                       [this] { return stopping_ || !checks_.empty() || !newHashes_.empty(); });
            // Jobs already accepted still finish, so no request waits for ever on shutdown.
            if (checks_.empty() && newHashes_.empty()) {
                return;
            }
            job = takeNext();
        }
        job();
    }
}

bool HashPool::hash(std::string password, HashDone done) {
    return enqueue(
        newHashes_, [this, password = std::move(password), done = std::move(done)]() mutable {
            std::array<char, crypto_pwhash_STRBYTES> out{};
            const bool ok =
                crypto_pwhash_str_alg(out.data(), password.data(), password.size(), opsLimit_,
                                      memoryBytes_, crypto_pwhash_ALG_ARGON2ID13) == 0;
            wipe(password);
            done(ok ? std::optional<std::string>(out.data()) : std::nullopt);
        });
}

std::string HashPool::hashNow(std::string password) const {
    std::array<char, crypto_pwhash_STRBYTES> out{};
    const bool ok = crypto_pwhash_str_alg(out.data(), password.data(), password.size(), opsLimit_,
                                          memoryBytes_, crypto_pwhash_ALG_ARGON2ID13) == 0;
    wipe(password);
    return ok ? std::string(out.data()) : std::string();
}

bool HashPool::verify(std::string storedHash, std::string password, VerifyDone done) {
    return enqueue(checks_, [storedHash = std::move(storedHash), password = std::move(password),
                             done = std::move(done)]() mutable {
        // An empty stored hash matches no password, which also covers the empty string hashNow()
        // returns on failure.
        const bool matches =
            !storedHash.empty() &&
            crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) == 0;
        wipe(password);
        done(matches);
    });
}

}  // namespace quibo::server
