#pragma once
// A program started for measuring: its output is read on a thread of its own (so it never
// blocks on a full pipe) and the moment a given line first appears is noted, counted from
// just before the program was started.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace bench {

class ChildProcess {
  public:
    // Null (with the reason in `error`) when the program cannot be started. `marker` is text
    // of the line that tells the first screen is shown.
    static std::unique_ptr<ChildProcess> start(const std::vector<std::string>& argv,
                                               std::string marker, std::string& error);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Stops the program: SIGTERM, then SIGKILL if it has not ended within three seconds.
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    bool running();
    // Waits until the marker line appeared; false on timeout or when the program ended.
    bool waitForMarker(std::chrono::milliseconds timeout);
    // Milliseconds from start to the marker line, once it appeared.
    std::optional<double> markerMilliseconds() const;
    // The last lines it wrote, for error messages.
    std::string tail() const;
    // The first line (of the first or the last few it wrote) holding `text`; empty if none.
    std::string lineWith(const std::string& text) const;

  private:
    ChildProcess(pid_t pid, int output, std::string marker);
    void readOutput();
    void noteLine(const std::string& line);

    pid_t pid_;
    int output_;
    std::string marker_;
    std::chrono::steady_clock::time_point started_;
    std::atomic<double> markerMs_{-1.0};
    mutable std::mutex mutex_;
    std::vector<std::string> head_;
    std::vector<std::string> lines_;
    bool reaped_ = false;
    std::thread reader_;
};

// What /proc tells about a running process.
struct ProcessSample {
    double cpuSeconds = 0.0;   // user + system time of all its threads so far
    long residentKiB = 0;      // VmRSS
    long peakResidentKiB = 0;  // VmHWM
};

std::optional<ProcessSample> sampleProcess(pid_t pid);

}  // namespace bench
