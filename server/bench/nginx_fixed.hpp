#pragma once
// nginx answering one constant text, the yardstick the load generator sets the game server
// beside: what a mature HTTP server does on this machine with the same reply. Used only when
// nginx is installed (server/bench/setup.sh installs it); nothing of the game needs it.
// All inline: the benchmark is one file of its own in the build.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace quibo::bench {

class NginxFixed {
  public:
    // Starts nginx with `workers` worker processes in `folder` (its configuration, logs and
    // temporary files stay there), answering `body` to every request on 127.0.0.1.
    NginxFixed(const std::filesystem::path& folder, int workers, const std::string& body);
    ~NginxFixed();
    NginxFixed(const NginxFixed&) = delete;
    NginxFixed& operator=(const NginxFixed&) = delete;

    // The port it listens on; 0 when nginx is not installed or did not start.
    int port() const { return port_; }
    // Why it is not running (empty when it is).
    const std::string& problem() const { return problem_; }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string problem_;
};

}  // namespace quibo::bench

namespace quibo::bench {
namespace nginx_detail {

inline std::string findNginx() {
    for (const char* candidate : {"/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx"}) {
        if (::access(candidate, X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

// A port nobody uses right now (the kernel's pick, released again for nginx to take).
inline int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

inline bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

inline std::string configuration(const std::filesystem::path& folder, int workers, int port,
                                 const std::string& body) {
    const std::string f = folder.string();
    std::ostringstream c;
    c << "daemon off;\nworker_processes " << workers << ";\npid " << f << "/nginx.pid;\n"
      << "error_log " << f << "/nginx_error.log;\n";
    if (::geteuid() == 0) {
        c << "user root;\n";  // its workers must reach the folder
    }
    c << "events { worker_connections 4096; }\n"
      << "http {\n  access_log off;\n  keepalive_requests 100000000;\n  keepalive_timeout 60;\n";
    for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
        c << "  " << kind << "_temp_path " << f << "/nginx_" << kind << ";\n";
    }
    c << "  server {\n    listen 127.0.0.1:" << port << ";\n    location / {\n"
      << "      default_type \"application/json; charset=utf-8\";\n"
      << "      add_header Cache-Control no-store;\n"
      << "      return 200 '" << body << "';\n    }\n  }\n}\n";
    return c.str();
}

}  // namespace nginx_detail

inline NginxFixed::NginxFixed(const std::filesystem::path& folder, int workers,
                              const std::string& body) {
    const std::string binary = nginx_detail::findNginx();
    if (binary.empty()) {
        problem_ = "nginx is not installed (server/bench/setup.sh installs it)";
        return;
    }
    const int port = nginx_detail::freePort();
    const std::filesystem::path config = folder / "nginx.conf";
    std::ofstream(config) << nginx_detail::configuration(folder, workers, port, body);
    std::vector<std::string> args = {binary,
                                     "-p",
                                     folder.string(),
                                     "-c",
                                     config.string(),
                                     "-e",
                                     (folder / "nginx_error.log").string()};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
        problem_ = "nginx could not be started";
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (nginx_detail::accepts(port)) {
            port_ = port;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    problem_ = "nginx did not start listening (see " + (folder / "nginx_error.log").string() + ")";
}

inline NginxFixed::~NginxFixed() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);  // fast shutdown of the master and its workers
        ::waitpid(pid_, nullptr, 0);
    }
}

}  // namespace quibo::bench
