#pragma once
// Runs independent jobs on a few threads (pictures and sounds take most of a bake).

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace quibo::baker {

inline void forEachParallel(std::size_t count, unsigned jobs,
                            const std::function<void(std::size_t)>& work) {
    const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
    const auto threads = static_cast<std::size_t>(std::min(jobs == 0 ? cores : jobs, 8U));
    std::atomic<std::size_t> next{0};
    const auto run = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            work(i);
        }
    };
    std::vector<std::jthread> pool;
    for (std::size_t t = 1; t < std::min(threads, count); ++t) {
        pool.emplace_back(run);
    }
    run();
}

}  // namespace quibo::baker
