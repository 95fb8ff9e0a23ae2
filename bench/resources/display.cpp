/*
 * Gives the programs started later an X display to open windows on. A non-empty $DISPLAY is taken
 * as it is; otherwise Xvfb is looked up on the PATH and spawned with the write end of a pipe as
 * its descriptor 3, through which it reports the display number it picked. That name then goes
 * into the environment, so the display has to be opened before the programs that need it are
 * started. The destructor tells the two cases apart by the process id: 0 means a borrowed display,
 * which it leaves running.
 */
#include "display.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace bench {
namespace {

constexpr int kStartTimeoutMs = 10000;

std::string findInPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t begin = 0;
    while (begin <= folders.size()) {
        // Without a further colon `end` becomes the string's length, so the last folder is tried
        // too and the loop then stops. "/a::/b" tries /a and /b and skips the empty entry between
        // them.
        const std::size_t end = std::min(folders.find(':', begin), folders.size());
        const std::string candidate = folders.substr(begin, end - begin) + "/" + program;
        if (end > begin && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        begin = end + 1;
    }
    return {};
}

void stopServer(pid_t server) {
    kill(server, SIGTERM);
    // Waiting reaps the child, which would otherwise stay behind as a zombie; it blocks until the
    // server has exited.
    waitpid(server, nullptr, 0);
}

}  // namespace

std::unique_ptr<Display> Display::open(std::string& why) {
    const char* existing = std::getenv("DISPLAY");
    if (existing != nullptr && *existing != '\0') {
        return std::unique_ptr<Display>(new Display(existing, 0));
    }
    const std::string xvfb = findInPath("Xvfb");
    if (xvfb.empty()) {
        why = "no $DISPLAY and no Xvfb (apt-get install xvfb)";
        return nullptr;
    }
    // Xvfb picks a free display number itself and writes it once it accepts clients.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        why = std::string("no pipe: ") + std::strerror(errno);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argv = {xvfb, "-displayfd",  "3",         "-screen",
                                     "0",  "720x1400x24", "-nolisten", "tcp"};
    std::vector<char*> args;
    for (std::string& arg : argv) {
        args.push_back(arg.data());
    }
    args.push_back(nullptr);
    pid_t server = 0;
    const int failed = posix_spawn(&server, xvfb.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go before the reading below: while it is open, a server that
    // dies early would not show up as end of file.
    close(ends[1]);
    if (failed != 0) {
        close(ends[0]);
        why = "cannot start Xvfb: " + std::string(std::strerror(failed));
        return nullptr;
    }
    std::string number;
    pollfd wait{ends[0], POLLIN, 0};
    // The number may come in pieces, so reading goes on until the newline. The timeout applies to
    // each wait, not to the whole loop.
    while (number.find('\n') == std::string::npos && poll(&wait, 1, kStartTimeoutMs) > 0) {
        char buffer[32];
        const ssize_t got = read(ends[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) {
        number.pop_back();
    }
    if (number.empty()) {
        stopServer(server);
        why = "Xvfb gave no display number";
        return nullptr;
    }
    const std::string name = ":" + number;
    setenv("DISPLAY", name.c_str(), 1);
    return std::unique_ptr<Display>(new Display(name, server));
}

Display::~Display() {
    if (server_ > 0) {
        stopServer(server_);
        unsetenv("DISPLAY");
    }
}

}  // namespace bench
