// quibo_server_load: a load generator against the real server on 127.0.0.1, next to the same
// generator against a fixed reply from the same HTTP stack and (when installed, see setup.sh)
// from nginx. It seeds a database with many players on one stage, starts quibo_server on it,
// drives a request mix over keep-alive connections for a bounded time, and prints requests/s
// with p50/p99 latency, the largest write-ahead log and the server's memory during the mix.
//
//   quibo_server_load [--players N] [--connections N] [--seconds S] [--login-connections N]
//                     [--io-threads N] [--server PATH] [--mix-only on|off]

#include <signal.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "autologin_token.hpp"
#include "http_server.hpp"
#include "io_pool.hpp"
#include "nginx_fixed.hpp"
#include "sqlite_storage.hpp"

extern char** environ;

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using quibo::server::Account;
using quibo::server::StageResult;

constexpr int kMembers = 1000;  // enough that two log-ins rarely race for one account
constexpr const char* kPassword = "pw1234";
constexpr const char* kFixedReply = R"({"TYPE":"RANKING","SUCCESS":true,"TOP_3":[],"NEAR":[]})";

struct Options {
    int players = 100'000;
    int connections = 64;
    double seconds = 5.0;
    // Connections that only log in, beside the others' mix: a log-in takes tens of
    // milliseconds on purpose, and a connection waiting for one sends nothing else.
    int loginConnections = 4;
    std::string serverBinary = QUIBO_SERVER_BINARY;
    // Both servers get the same number of HTTP threads, so the fixed reply stays a fair measure
    // of what the HTTP layer alone can do.
    int ioThreads = 2;
    // Only the mix, for the long runs that watch the log and the memory: the fixed replies
    // would take as long again each.
    bool mixOnly = false;
};

enum Kind { Ranking, StageClear, UseBulb, Login, KindCount };
constexpr const char* kKindNames[] = {"RANKING", "STAGE_CLEAR", "USE_BULB", "LOGIN"};

struct Samples {
    std::vector<std::vector<double>> micros = std::vector<std::vector<double>>(KindCount);
    long errors = 0;
    long refused = 0;  // answered, but SUCCESS false (a bulb or play the rules refused)
};

std::string nickname(int i) {
    return "p" + std::to_string(i);
}
std::string loginId(int i) {
    return "id" + std::to_string(i);
}
// Each seeded player's session, as a log-in would have handed it out.
std::string sessionToken(int i) {
    return "bench-session-of-player-" + std::to_string(i);
}

bool seed(const std::string& path, int players) {
    std::string error;
    auto storage = quibo::server::SqliteStorage::open(path, error);
    if (!storage) {
        std::fprintf(stderr, "seed: %s\n", error.c_str());
        return false;
    }
    std::array<char, crypto_pwhash_STRBYTES> hash{};
    if (crypto_pwhash_str_alg(hash.data(), kPassword, std::strlen(kPassword), 2, 19 * 1024 * 1024,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return false;
    }
    std::mt19937 random(1);
    storage->begin();
    std::vector<Account> accounts(static_cast<std::size_t>(players));
    for (int i = 0; i < players; ++i) {
        Account& a = accounts[static_cast<std::size_t>(i)];
        a.loginId = loginId(i);
        a.nickname = nickname(i);
        a.passwordHash = i < kMembers ? hash.data() : "";
        a.bulbCount = 99;  // plenty for the run
        a.stagesCleared = 1;
        storage->insertAccount(a);
    }
    const std::int64_t now = std::time(nullptr);
    for (int i = 0; i < players; ++i) {
        storage->insertSession({quibo::server::autoLoginDigest(sessionToken(i)),
                                accounts[static_cast<std::size_t>(i)].id, now});
    }
    storage->commit();
    for (int i = 0; i < players; ++i) {
        // Scores with many ties, in order of arrival.
        const StageResult result{1, static_cast<std::int64_t>(random() % 50'000), 2, i + 1};
        storage->saveStageClear(accounts[static_cast<std::size_t>(i)], result);
    }
    return true;
}

pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

int waitForPort(const std::filesystem::path& file) {
    for (int i = 0; i < 6000; ++i) {
        std::ifstream in(file);
        int port = 0;
        if (in >> port && port > 0) {
            return port;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}

std::string target(Kind kind, std::mt19937& random, int who) {
    switch (kind) {
        case Ranking:
            return "/ranking/?nickname=" + nickname(who) + "&stage=1";
        case StageClear:
            // Two stars on the first stage: 3000 up to 4500.
            return "/stage_clear/?nickname=" + nickname(who) +
                   "&stage=1&score=" + std::to_string(3000 + random() % 1500) +
                   "&star=2&invention=0";
        case UseBulb:
            return "/use_bulb/?id=" + loginId(who);
        default:
            return "/login/?id=" + loginId(who % kMembers) + "&passwd=" + kPassword;
    }
}

// One keep-alive connection sending requests back to back until the deadline.
void drive(int port, Clock::time_point deadline, const Options& o, bool fixed, bool logins,
           unsigned seed, Samples& out) {
    const int players = o.players;
    asio::io_context io;
    tcp::socket socket(io);
    beast::error_code ec;
    socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
    if (ec) {
        ++out.errors;
        return;
    }
    socket.set_option(tcp::no_delay(true), ec);
    std::mt19937 random(seed);
    beast::flat_buffer buffer;
    // The mix plays as the game does: a bulb opens a play, its clear closes it, then the
    // ranking of the stage; each round for another random player.
    int who = 0;
    for (int step = 0; Clock::now() < deadline; ++step) {
        const Kind kind = fixed    ? Ranking
                          : logins ? Login
                                   : std::array{UseBulb, StageClear, Ranking}[step % 3];
        if (kind == Login || kind == UseBulb || fixed) {
            who = static_cast<int>(random() % static_cast<unsigned>(players));
        }
        http::request<http::empty_body> request(http::verb::post, target(kind, random, who), 11);
        request.set(http::field::host, "127.0.0.1");
        if (kind != Login) {
            request.set(http::field::authorization, "Bearer " + sessionToken(who));
        }
        request.keep_alive(true);
        const auto start = Clock::now();
        http::write(socket, request, ec);
        http::response<http::string_body> response;
        if (!ec) {
            http::read(socket, buffer, response, ec);
        }
        if (ec || response.result_int() != 200) {
            ++out.errors;
            if (ec) {
                return;
            }
            continue;
        }
        if (response.body().find("\"SUCCESS\":false") != std::string::npos) {
            ++out.refused;
        }
        out.micros[kind].push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
}

struct Result {
    double perSecond = 0;
    double p50 = 0;
    double p99 = 0;
    std::size_t count = 0;
};

Result summarize(std::vector<double> micros, double seconds) {
    Result r;
    r.count = micros.size();
    if (micros.empty()) {
        return r;
    }
    std::sort(micros.begin(), micros.end());
    r.perSecond = static_cast<double>(micros.size()) / seconds;
    r.p50 = micros[micros.size() / 2] / 1000.0;
    r.p99 = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)] / 1000.0;
    return r;
}

// Median time of `count` log-ins with a wrong password, one after another on one connection.
double medianFailedLogIn(int port, const std::string& id, int count) {
    asio::io_context io;
    tcp::socket socket(io);
    beast::error_code ec;
    socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
    std::vector<double> millis;
    beast::flat_buffer buffer;
    for (int i = 0; i < count && !ec; ++i) {
        http::request<http::empty_body> request(http::verb::post,
                                                "/login/?id=" + id + "&passwd=wrong", 11);
        request.set(http::field::host, "127.0.0.1");
        const auto start = Clock::now();
        http::write(socket, request, ec);
        http::response<http::string_body> response;
        if (!ec) {
            http::read(socket, buffer, response, ec);
        }
        millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    if (millis.empty()) {
        return 0;
    }
    std::sort(millis.begin(), millis.end());
    return millis[millis.size() / 2];
}

// A failed log-in takes as long for an ID that exists as for one that does not, so its time
// tells nobody which IDs exist. Three tries each: the delays that follow are answered at once
// and would only blur the figure.
void compareFailedLogIns(int port) {
    const double known = medianFailedLogIn(port, loginId(kMembers - 1), 3);
    const double unknown = medianFailedLogIn(port, "nobody", 3);
    std::printf("failed LOGIN, median of 3: known ID %.1f ms, unknown ID %.1f ms\n", known,
                unknown);
}

// `o.connections` connections of requests, plus (against the game) the log-in connections.
std::vector<Samples> run(int port, const Options& o, bool fixed) {
    const int total = o.connections + (fixed ? 0 : o.loginConnections);
    std::vector<Samples> samples(static_cast<std::size_t>(total));
    std::vector<std::thread> threads;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(o.seconds));
    for (int c = 0; c < total; ++c) {
        threads.emplace_back(drive, port, deadline, std::cref(o), fixed, c >= o.connections,
                             100U + static_cast<unsigned>(c),
                             std::ref(samples[static_cast<std::size_t>(c)]));
    }
    for (std::thread& t : threads) {
        t.join();
    }
    return samples;
}

// The largest write-ahead log and the server's resident memory, sampled while the mix runs.
class Watch {
  public:
    Watch(std::string wal, pid_t server)
        : wal_(std::move(wal)),
          status_("/proc/" + std::to_string(server) + "/status"),
          thread_([this] { sample(); }) {}
    ~Watch() {
        stop_ = true;
        thread_.join();
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    void print() const {
        std::printf(
            "during the mix: write-ahead log at most %.1f MiB; server memory %.1f MiB "
            "at the start, %.1f MiB at most, %.1f MiB at the end\n",
            static_cast<double>(largestWal_) / 1048576.0, kib(firstRss_) / 1024.0,
            kib(peakRss_) / 1024.0, kib(lastRss_) / 1024.0);
    }

  private:
    static double kib(long value) { return static_cast<double>(value); }
    long rssKib() const {
        std::ifstream in(status_);
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("VmRSS:")) {
                return std::atol(line.c_str() + 6);
            }
        }
        return 0;
    }
    void sample() {
        while (!stop_) {
            std::error_code ec;
            const auto size = std::filesystem::file_size(wal_, ec);
            largestWal_ = std::max<std::uintmax_t>(largestWal_, ec ? 0 : size);
            lastRss_ = rssKib();
            firstRss_ = firstRss_ == 0 ? lastRss_ : firstRss_;
            peakRss_ = std::max(peakRss_, lastRss_);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    std::string wal_;
    std::string status_;
    std::atomic<bool> stop_{false};
    std::uintmax_t largestWal_ = 0;
    long firstRss_ = 0;
    long peakRss_ = 0;
    long lastRss_ = 0;
    std::thread thread_;
};

void print(const char* label, const Result& r) {
    std::printf("%-28s %10.0f req/s   p50 %7.3f ms   p99 %7.3f ms   (%zu requests)\n", label,
                r.perSecond, r.p50, r.p99, r.count);
}

// The fixed reply: the server's own HTTP layer with a handler that answers one constant text.
int serveFixed(const std::string& portFile, int ioThreads) {
    quibo::server::IoPool loops(ioThreads);
    quibo::server::HttpServer server(
        loops, {8 * 1024, 30, false},
        [](std::string_view, std::string_view, const quibo::server::HttpCaller&,
           const quibo::server::HttpRespond& respond) {
            respond(quibo::server::HttpReply::json(200, kFixedReply));
        });
    std::string error;
    if (!server.listen("127.0.0.1", 0, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::ofstream(portFile + ".tmp") << server.port() << '\n';
    std::filesystem::rename(portFile + ".tmp", portFile);
    // Ends on SIGTERM (the default action): nothing to finish for a constant reply.
    loops.join();
    return 0;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--players") {
            o.players = std::max(kMembers, std::atoi(value));
        } else if (flag == "--connections") {
            o.connections = std::max(1, std::atoi(value));
        } else if (flag == "--seconds") {
            o.seconds = std::clamp(std::atof(value), 0.5, 7200.0);
        } else if (flag == "--login-connections") {
            o.loginConnections = std::max(0, std::atoi(value));
        } else if (flag == "--io-threads") {
            o.ioThreads = std::clamp(std::atoi(value), 1, 64);
        } else if (flag == "--server") {
            o.serverBinary = value;
        } else if (flag == "--mix-only") {
            o.mixOnly = std::string(value) == "on";
        } else {
            return false;
        }
    }
    return argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--serve-fixed") {
        return serveFixed(argv[2], std::clamp(std::atoi(argv[3]), 1, 64));
    }
    Options o;
    if (!parse(argc, argv, o) || sodium_init() < 0) {
        std::fprintf(stderr,
                     "usage: quibo_server_load [--players N] [--connections N] [--seconds S] "
                     "[--login-connections N] [--io-threads N] [--server PATH] "
                     "[--mix-only on|off]\n");
        return 2;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "quibo_load_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return 1;
    }
    const std::filesystem::path folder = pattern;
    const std::string database = (folder / "load.db").string();
    std::printf("seeding %d players on stage 1...\n", o.players);
    std::fflush(stdout);
    if (!seed(database, o.players)) {
        return 1;
    }

    const pid_t fixed =
        spawn({std::filesystem::canonical("/proc/self/exe").string(), "--serve-fixed",
               (folder / "fixed.port").string(), std::to_string(o.ioThreads)});
    const pid_t game =
        spawn({o.serverBinary, "--port", "0", "--port-file", (folder / "game.port").string(),
               "--database", database, "--access-log", "off", "--hash-threads", "2", "--io-threads",
               std::to_string(o.ioThreads)});
    const int fixedPort = waitForPort(folder / "fixed.port");
    const int gamePort = waitForPort(folder / "game.port");
    int status = 1;
    if (fixed > 0 && game > 0 && fixedPort > 0 && gamePort > 0) {
        std::printf(
            "%d connections (and %d more only logging in against the game), %.1f s per "
            "run, %d HTTP threads in each server\n",
            o.connections, o.loginConnections, o.seconds, o.ioThreads);
        const auto baseline = o.mixOnly ? std::vector<Samples>{} : run(fixedPort, o, true);
        std::vector<Samples> mix;
        {
            const Watch watch(database + "-wal", game);
            mix = run(gamePort, o, false);
            watch.print();
        }
        // nginx runs only now, so it never competes with the others for the machine.
        std::vector<double> nginxAll;
        if (o.mixOnly) {
            std::printf("no nginx run: only the mix was asked for\n");
        } else {
            const quibo::bench::NginxFixed nginx(folder, o.ioThreads, kFixedReply);
            if (nginx.port() > 0) {
                for (const Samples& s : run(nginx.port(), o, true)) {
                    nginxAll.insert(nginxAll.end(), s.micros[Ranking].begin(),
                                    s.micros[Ranking].end());
                }
            } else {
                std::printf("no nginx run: %s\n", nginx.problem().c_str());
            }
        }
        std::vector<double> fixedAll;
        std::vector<double> mixAll;
        std::vector<double> perKind[KindCount];
        long errors = 0;
        long refused = 0;
        for (const Samples& s : baseline) {
            fixedAll.insert(fixedAll.end(), s.micros[Ranking].begin(), s.micros[Ranking].end());
        }
        for (const Samples& s : mix) {
            errors += s.errors;
            refused += s.refused;
            for (int k = 0; k < KindCount; ++k) {
                perKind[k].insert(perKind[k].end(), s.micros[k].begin(), s.micros[k].end());
                if (k != Login) {
                    mixAll.insert(mixAll.end(), s.micros[k].begin(), s.micros[k].end());
                }
            }
        }
        const Result f = summarize(fixedAll, o.seconds);
        const Result m = summarize(mixAll, o.seconds);
        const Result n = summarize(nginxAll, o.seconds);
        if (f.count > 0) {
            print("fixed reply", f);
        }
        if (n.count > 0) {
            print("nginx fixed reply", n);
        }
        print("mix without log-ins", m);
        for (int k = 0; k < KindCount; ++k) {
            print(kKindNames[k], summarize(perKind[k], o.seconds));
        }
        std::printf("mix / fixed throughput: %.2f (aim 0.50 or more); mix p99 %.3f ms (aim < 5)\n",
                    f.perSecond > 0 ? m.perSecond / f.perSecond : 0.0, m.p99);
        if (n.perSecond > 0) {
            std::printf(
                "mix / nginx fixed reply: %.2f; own fixed reply / nginx: %.2f (nginx "
                "with %d worker processes)\n",
                m.perSecond / n.perSecond, f.perSecond / n.perSecond, o.ioThreads);
        }
        std::printf("errors: %ld, refused by the rules: %ld\n", errors, refused);
        compareFailedLogIns(gamePort);
        status = 0;
    } else {
        std::fprintf(stderr, "a server did not start\n");
    }
    for (const pid_t pid : {fixed, game}) {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}
