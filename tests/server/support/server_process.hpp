#pragma once
// The real quibo_server as a child process on 127.0.0.1 (port 0, reported through a port
// file), in a temporary folder of its own that holds its database and a shop table, and a
// small blocking HTTP client (libcurl) to drive it.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quibo::server::testing {

struct Answer {
    long status = 0;  // 0: no answer (refused, reset)
    nlohmann::json body;
    std::string text;
};

// One product row of the shop table fixture.
struct Product {
    int productNo = 0;
    std::string contents;  // "arrows,clocks,glasses,bombs,bulbs"
    int price = 0;
    std::string storeProductId;
    std::string productKey;
};

// Writes a shop table in the game's data-table format; `periods` gives the sixth column of the
// products it names (by store product id): a pack's offer period, "start~end".
void writeShopTable(const std::filesystem::path& file, const std::vector<Product>& products,
                    const std::map<std::string, std::string>& periods = {});

// The fixture's products: arrows x5, bombs x10, five bulbs, a pack of every item.
std::vector<Product> standardProducts();

class ServerProcess {
  public:
    // Default flags: test clock, minimum hash cost, access log on, a trusted network and no
    // practical rate limits. `extra` come last and win.
    explicit ServerProcess(std::vector<std::string> extra = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts (again) on the same folder and database; false when it did not come up.
    bool start();
    // The next start runs the server with at most this many open descriptors.
    void limitDescriptors(int count) { descriptorLimit_ = count; }
    // The running server may write files up to this many bytes (a full disk, as writes see
    // it); -1 lifts the limit. False when the limit cannot be set.
    bool limitFileSize(long long bytes);
    void kill();           // SIGKILL, then reaps
    int terminate();       // SIGTERM; the exit status (-1 when it did not exit by itself)
    void sendTerminate();  // SIGTERM only
    int waitExit();
    bool running() const { return pid_ > 0; }

    std::uint16_t port() const { return port_; }
    pid_t pid() const { return pid_; }
    const std::filesystem::path& folder() const { return folder_; }
    std::string log() const;

    // POST (the game's method) of a path with its query; GET when `post` is false.
    Answer call(const std::string& pathAndQuery, bool post = true) const;
    // The same with a session token in an `Authorization: Bearer` header (none when empty),
    // sent from a loopback address of its own (127.0.0.2...; the system's choice when empty).
    Answer callAs(const std::string& pathAndQuery, const std::string& session,
                  const std::string& fromAddress = {}, bool post = true) const;

  private:
    std::filesystem::path folder_;
    std::vector<std::string> args_;
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    int descriptorLimit_ = 0;
};

// Percent-encodes a query value the way the game does.
std::string encode(const std::string& text);

// Runs the server binary with `args` to completion; the exit status and its log.
int runToExit(const std::vector<std::string>& args, std::string& output);

}  // namespace quibo::server::testing
