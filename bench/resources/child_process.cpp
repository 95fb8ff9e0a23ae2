/*
 * Starts a program with its output sent into a pipe, follows what it prints, and reads its CPU
 * time and memory from /proc. A reader thread splits the pipe into lines, stamps the first one
 * holding the marker and keeps the earliest and latest lines, while the owner polls for the marker
 * and for the program's end. The marker time crosses threads as an atomic and the stored lines are
 * guarded by a mutex. Destruction ends the program first, then joins the reader, then closes the
 * pipe.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace bench {
namespace {

// Limit for each of the two line stores. After 100 lines, head_ holds 1 to 40 and lines_ holds 61
// to 100; those between are gone.
constexpr std::size_t kKeptLines = 40;

// Field `index` (1-based, as in proc(5)) of /proc/<pid>/stat; the name in parentheses may hold
// spaces, so counting starts after its closing parenthesis (field 2).
std::optional<unsigned long long> statField(const std::string& stat, int index) {
    // Searches from the end because the name itself may contain a closing parenthesis.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream rest(stat.substr(close + 1));
    std::string field;
    // The first word after the name is field 3, so index 14 takes twelve reads. A field that is
    // not a number, such as the state letter, makes stoull throw and yields nullopt.
    for (int i = 3; i <= index; ++i) {
        if (!(rest >> field)) {
            return std::nullopt;
        }
    }
    try {
        return std::stoull(field);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Finds the line starting with the key and a colon. From "VmRSS:   1234 kB", stol skips the blanks
// and stops at the unit, giving 1234. An absent key also gives 0, so the caller cannot tell it
// from a real zero.
long statusKiB(const std::string& status, const std::string& key) {
    std::istringstream lines(status);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(key + ":", 0) == 0) {
            try {
                return std::stol(line.substr(key.size() + 1));
            } catch (const std::exception&) {
                return 0;
            }
        }
    }
    return 0;
}

// A file that cannot be opened gives an empty string, which statField then turns into nullopt.
std::string readWhole(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv,
                                                  std::string marker, std::string& error) {
    if (argv.empty()) {
        error = "nothing to start";
        return nullptr;
    }
    int pipeEnds[2];
    // With O_CLOEXEC the child does not inherit the original pipe ends; the copies made by dup2
    // lack the flag and stay open as its output and error streams.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error = std::string("no pipe: ") + std::strerror(errno);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // Takes a path and does not search PATH. Failure comes back as the return value, not through
    // errno.
    const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or the reader would never see the end of the output.
    close(pipeEnds[1]);
    if (failed != 0) {
        close(pipeEnds[0]);
        error = "cannot start " + argv[0] + ": " + std::strerror(failed);
        return nullptr;
    }
    std::unique_ptr<ChildProcess> child(new ChildProcess(pid, pipeEnds[0], std::move(marker)));
    // Set before the thread starts, because noteLine reads it there without a lock.
    child->started_ = started;
    child->reader_ = std::thread([raw = child.get()] { raw->readOutput(); });
    return child;
}

ChildProcess::ChildProcess(pid_t pid, int output, std::string marker)
    : pid_(pid), output_(output), marker_(std::move(marker)) {}

ChildProcess::~ChildProcess() {
    if (running()) {
        kill(pid_, SIGTERM);
        for (int i = 0; i < 300 && running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (running()) {
            kill(pid_, SIGKILL);
            // SIGKILL cannot be caught or ignored, so this blocking wait ends and collects the
            // exit status.
            waitpid(pid_, nullptr, 0);
            reaped_ = true;
        }
    }
    if (reader_.joinable()) {
        reader_.join();  // the pipe closes when the program has ended
    }
    close(output_);
}

// Asking also reaps the program once it has ended. From then on the pid may be given to another
// process, so reaped_ keeps it from being waited for or signalled again.
bool ChildProcess::running() {
    if (reaped_) {
        return false;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
    }
    return !reaped_;
}

bool ChildProcess::waitForMarker(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        if (markerMilliseconds()) {
            return true;
        }
        if (!running()) {
            return markerMilliseconds().has_value();
        }
        // This pause limits only how soon the caller notices; the marker time is taken on the
        // reader thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

std::optional<double> ChildProcess::markerMilliseconds() const {
    const double ms = markerMs_.load();
    return ms >= 0.0 ? std::optional<double>(ms) : std::nullopt;
}

std::string ChildProcess::tail() const {
    const std::lock_guard lock(mutex_);
    std::string text;
    for (const std::string& line : lines_) {
        text += "  | " + line + "\n";
    }
    return text;
}

std::string ChildProcess::lineWith(const std::string& text) const {
    const std::lock_guard lock(mutex_);
    // The head is searched first, so the earliest stored match is returned.
    for (const auto* lines : {&head_, &lines_}) {
        for (const std::string& line : *lines) {
            if (line.find(text) != std::string::npos) {
                return line;
            }
        }
    }
    return {};
}

void ChildProcess::readOutput() {
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(output_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        // A read can end in the middle of a line. If "rea" arrives and then "dy\n", the line
        // "ready" is noted only after the second read.
        pending.append(buffer, static_cast<std::size_t>(got));
        std::size_t end = 0;
        while ((end = pending.find('\n')) != std::string::npos) {
            noteLine(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
    if (!pending.empty()) {
        noteLine(pending);
    }
}

void ChildProcess::noteLine(const std::string& line) {
    // Only the reader thread stores this value, so testing and then storing cannot race. Later
    // marker lines leave the first time in place.
    if (markerMs_.load() < 0.0 && line.find(marker_) != std::string::npos) {
        const std::chrono::duration<double, std::milli> since =
            std::chrono::steady_clock::now() - started_;
        markerMs_.store(since.count());
    }
    const std::lock_guard lock(mutex_);
    if (head_.size() < kKeptLines) {
        head_.push_back(line);
    }
    lines_.push_back(line);
    if (lines_.size() > kKeptLines) {
        lines_.erase(lines_.begin());
    }
}

std::optional<ProcessSample> sampleProcess(pid_t pid) {
    const std::string base = "/proc/" + std::to_string(pid);
    const std::string stat = readWhole(base + "/stat");
    const auto user = statField(stat, 14);
    const auto system = statField(stat, 15);
    if (!user || !system) {
        return std::nullopt;
    }
    const std::string status = readWhole(base + "/status");
    ProcessSample sample;
    // The fields count clock ticks: 250 user and 50 system ticks at 100 per second make 3.0
    // seconds.
    sample.cpuSeconds =
        static_cast<double>(*user + *system) / static_cast<double>(sysconf(_SC_CLK_TCK));
    sample.residentKiB = statusKiB(status, "VmRSS");
    sample.peakResidentKiB = statusKiB(status, "VmHWM");
    return sample;
}

}  // namespace bench
