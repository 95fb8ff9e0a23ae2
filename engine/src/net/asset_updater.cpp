/*
 * Runs update jobs one at a time, in the order they were asked for, on a thread of its own. The
 * public methods only queue a job and return; the worker passes it to the session, whose events
 * travel back through the main-thread queue to the listener. The mutex guards the queue and the
 * running flag, while the Delivery block is shared with queued events so that those arriving after
 * destruction are dropped.
 */
#include "kite/net/asset_updater.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "kite/base/main_thread.hpp"
#include "update_session.hpp"

namespace kite {
namespace {

// Shared with queued events, which outlive the updater; touched on the main thread only.
struct Delivery {
    bool alive = true;
    AssetUpdater::Listener listener;
};

enum class Job { Check, Update, RetryFailed };

}  // namespace

struct AssetUpdater::Worker {
    std::shared_ptr<Delivery> delivery = std::make_shared<Delivery>();
    // Declared before session, which is given a reference to it. It is atomic because it can be
    // set while a job runs without the lock.
    std::atomic<bool> cancel{false};
    net_detail::UpdateSession session;

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool running = false;
    // Must stay the last member: members are built in order of declaration, and run uses the
    // mutex, the queue and the session as soon as the thread starts.
    std::thread thread;

    Worker(std::string manifestName, std::filesystem::path storage, DownloadOptions options)
        : session(
              std::move(manifestName), std::move(storage), options,
              [this](UpdateEvent event) { deliver(std::move(event)); }, cancel),
          thread([this] { run(); }) {}

    ~Worker() {
        delivery->alive = false;
        {
            const std::lock_guard lock(mutex);
            // Set under the mutex so that run cannot test it, miss the change and sleep through
            // the notification. Jobs still queued are dropped.
            cancel = true;
        }
        wake.notify_all();
        thread.join();
    }

    void deliver(UpdateEvent event) {
        MainThreadQueue::instance().post([delivery = delivery, event = std::move(event)] {
            if (delivery->alive && delivery->listener) {
                delivery->listener(event);
            }
        });
    }

    void push(Job job) {
        {
            const std::lock_guard lock(mutex);
            jobs.push_back(job);
        }
        wake.notify_all();
    }

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return cancel || !jobs.empty(); });
            if (cancel) {
                return;
            }
            const Job job = jobs.front();
            jobs.pop_front();
            // Set in the same locked stretch as the pop, so busy cannot catch a moment when the
            // job is in neither place.
            running = true;
            lock.unlock();
            perform(job);
            lock.lock();
            running = false;
        }
    }

    void perform(Job job) {
        switch (job) {
            case Job::Check:
                session.check();
                break;
            case Job::Update:
                session.update();
                break;
            case Job::RetryFailed:
                session.retryFailed();
                break;
        }
    }
};

AssetUpdater::AssetUpdater(std::string localManifestName, std::filesystem::path storagePath,
                           DownloadOptions options)
    : worker_(std::make_unique<Worker>(std::move(localManifestName), std::move(storagePath),
                                       options)) {}

AssetUpdater::~AssetUpdater() = default;

void AssetUpdater::setListener(Listener listener) {
    // The listener is looked up when an event is delivered, so events already queued go to the new
    // one; an empty listener discards them.
    worker_->delivery->listener = std::move(listener);
}

void AssetUpdater::checkUpdate() {
    worker_->push(Job::Check);
}

void AssetUpdater::update() {
    worker_->push(Job::Update);
}

void AssetUpdater::downloadFailedAssets() {
    worker_->push(Job::RetryFailed);
}

std::string AssetUpdater::localVersion() const {
    return worker_->session.localVersion();
}

std::string AssetUpdater::remoteVersion() const {
    return worker_->session.remoteVersion();
}

std::vector<std::string> AssetUpdater::failedAssets() const {
    return worker_->session.failed();
}

// Can turn false while the last job's events are still waiting in the main-thread queue.
bool AssetUpdater::busy() const {
    const std::lock_guard lock(worker_->mutex);
    return worker_->running || !worker_->jobs.empty();
}

}  // namespace kite
