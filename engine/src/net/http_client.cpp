/*
 * Sends HTTP requests without blocking the caller and runs their callbacks on the main thread.
 * send wraps a request in a Transfer and puts it in incoming; the worker thread adopts it, drives
 * it through the multi handle together with the others, and hands the response back through the
 * main-thread queue. The mutex covers incoming and stopping, while active belongs to the worker
 * thread until that has been joined.
 */
#include "kite/net/http_client.hpp"

#include <algorithm>
#include <mutex>
#include <thread>

#include "http_transfer.hpp"
#include "kite/base/main_thread.hpp"

namespace kite {
namespace {

using net_detail::MultiHandle;
using net_detail::Transfer;

// Outlives the client inside queued completions, which check it before calling back.
struct Liveness {
    std::atomic<bool> alive{true};
    // Raised by submit and lowered on the main thread just before the callback, so pendingCount
    // includes finished answers not yet delivered.
    std::atomic<std::size_t> inFlight{0};
};

}  // namespace

// One thread drives every transfer of the client through a curl multi handle.
struct HttpClient::Worker {
    std::shared_ptr<Liveness> liveness = std::make_shared<Liveness>();
    MultiHandle multi;
    std::mutex mutex;
    std::vector<std::unique_ptr<Transfer>> incoming;
    bool stopping = false;
    std::vector<std::unique_ptr<Transfer>> active;  // the worker thread's own
    std::thread thread;

    Worker() {
        net_detail::ensureCurlReady();
        multi.reset(curl_multi_init());
        // Started last, because run uses multi straight away.
        thread = std::thread([this] { run(); });
    }

    ~Worker() {
        liveness->alive = false;
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        if (multi) {
            // Cuts short a curl_multi_poll that could otherwise wait up to a second before
            // stopping is noticed.
            curl_multi_wakeup(multi.get());
        }
        thread.join();
        // Unfinished transfers must leave the multi handle before their easy handles are
        // destroyed. Their callbacks are not called.
        for (auto& t : active) {
            curl_multi_remove_handle(multi.get(), t->easy.get());
        }
    }

    void submit(std::unique_ptr<Transfer> t) {
        liveness->inFlight.fetch_add(1);
        {
            const std::lock_guard lock(mutex);
            incoming.push_back(std::move(t));
        }
        if (multi) {
            curl_multi_wakeup(multi.get());
        }
    }

    void handBack(std::unique_ptr<Transfer> t) {
        // Shared, because a lambda that captured a unique_ptr could not be copied.
        auto done = std::shared_ptr<Transfer>(std::move(t));
        // The easy handle goes now, on this thread; only the answer travels.
        done->easy.reset();
        done->headers.reset();
        MainThreadQueue::instance().post([liveness = liveness, done] {
            liveness->inFlight.fetch_sub(1);
            if (liveness->alive && done->callback) {
                done->callback(done->response);
            }
        });
    }

    // Returns false once the client is going away.
    bool adopt() {
        std::vector<std::unique_ptr<Transfer>> fresh;
        {
            const std::lock_guard lock(mutex);
            if (stopping) {
                return false;
            }
            // Taking the whole list at once keeps the lock short; the handles are configured after
            // it is released.
            fresh.swap(incoming);
        }
        for (auto& t : fresh) {
            if (!multi || !configure(*t) ||
                curl_multi_add_handle(multi.get(), t->easy.get()) != CURLM_OK) {
                // A request that cannot be started is still handed back, so its callback runs and
                // the count goes down again.
                judge(*t, CURLE_FAILED_INIT);
                handBack(std::move(t));
                continue;
            }
            active.push_back(std::move(t));
        }
        return true;
    }

    void collectFinished() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            // The handle and the result are copied out first, as the message is no longer valid
            // once the handle is removed.
            CURL* easy = message->easy_handle;
            const CURLcode result = message->data.result;
            curl_multi_remove_handle(multi.get(), easy);
            const auto found = std::find_if(active.begin(), active.end(), [easy](const auto& t) {
                return t->easy.get() == easy;
            });
            if (found == active.end()) {
                continue;
            }
            std::unique_ptr<Transfer> t = std::move(*found);
            active.erase(found);
            judge(*t, result);
            handBack(std::move(t));
        }
    }

    void run() {
        while (adopt()) {
            if (!multi) {
                // Without a multi handle there is nothing to poll, so the thread looks every 50 ms
                // for new requests, which adopt then fails.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            int running = 0;
            curl_multi_perform(multi.get(), &running);
            collectFinished();
            // Sleeps until a socket is ready, a curl timer is due, another thread wakes it or a
            // second has passed. A wake-up sent just before this call is not lost: it makes the
            // call return at once.
            curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
        }
    }
};

HttpClient::HttpClient() : worker_(std::make_unique<Worker>()) {}

HttpClient::~HttpClient() = default;

void HttpClient::send(HttpRequest request, HttpCallback callback) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->callback = std::move(callback);
    worker_->submit(std::move(t));
}

std::size_t HttpClient::pendingCount() const {
    return worker_->liveness->inFlight.load();
}

}  // namespace kite
