/*
 * Runs the real server binary as a child process in a temporary folder of its own and talks to it
 * over HTTP with curl. The constructor prepares the folder, a shop table and the flags; start()
 * launches the child and waits until it has written its port to a file, and the calls then go to
 * that port. After terminate() or kill(), start() may run again on the same folder, which is how a
 * test sees what outlives a restart. The destructor ends the child and removes the folder. The
 * rest writes the binary shop table and encodes query values.
 */
#include "server_process.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child gets
// our environment.
extern char** environ;

namespace quibo::server::testing {
namespace {

// High byte first: 11 becomes 00 0B and 300 becomes 01 2C. Only the low 16 bits are kept.
void putShort(std::string& out, int value) {
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

void putInt(std::string& out, int value) {
    // Shifting an unsigned value keeps negative numbers well defined. 1000 is written as 00 00 03
    // E8.
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((bits >> shift) & 0xFFU);
    }
}

// The length comes first and counts bytes, not characters; no terminator follows. It has two
// bytes, so a text must stay within 65,535 bytes.
void putText(std::string& out, const std::string& text) {
    putShort(out, static_cast<int>(text.size()));
    out += text;
}

void putFloat(std::string& out, int dividend) {
    putInt(out, 1);  // divisor, then dividend
    putInt(out, dividend);
}

std::filesystem::path makeFolder() {
    // mkdtemp overwrites the six X's in place, so it needs a writable string, which then holds the
    // real name. An empty path reports failure.
    std::string pattern = (std::filesystem::temp_directory_path() / "quibo_server_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    return pattern;
}

// curl may deliver a reply in several pieces, so each is appended. Returning a count other than
// the one received would make curl abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

pid_t spawn(const std::vector<std::string>& args, const std::string& logFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and standard error go to the same file. Appending keeps them from writing
    // over each other and keeps the log of an earlier start in the same folder.
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    std::vector<char*> argv;
    std::string binary = QUIBO_SERVER_BINARY;
    argv.push_back(binary.data());
    // posix_spawn takes pointers to writable text, hence the copies. argv points into them and
    // into binary, so neither may change or go away before the call returns.
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A child ended by a signal has no exit code and gives -1, so a crash cannot pass for a clean exit
// with 0.
int exitStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

void writeShopTable(const std::filesystem::path& file, const std::vector<Product>& products,
                    const std::map<std::string, std::string>& periods) {
    // Each product row below must write exactly this many values in this order, since the file
    // marks no row ends. The offer period is the sixth.
    constexpr int kColumns = 11;
    std::string out;
    putShort(out, kColumns);
    putShort(out, static_cast<int>(products.size()));
    // Two header texts per column come before the rows, c0 to c21.
    for (int i = 0; i < 2 * kColumns; ++i) {
        putText(out, "c" + std::to_string(i));
    }
    for (const Product& p : products) {
        putText(out, "unused");
        putInt(out, p.productNo);
        putText(out, p.contents);
        putFloat(out, p.price);
        putInt(out, p.price);
        // A product without an entry gets a filler text that is no period.
        const auto period = periods.find(p.storeProductId);
        putText(out, period == periods.end() ? "unused" : period->second);
        putText(out, p.storeProductId);
        putText(out, p.productKey);
        putFloat(out, 0);
        putInt(out, p.price * 2);
        putInt(out, 0);
    }
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // when the function returns.
    std::ofstream(file, std::ios::binary) << out;
}

// The five numbers of the contents are arrows, clocks, glasses, bombs and bulbs, so bomb_10 has
// its 10 in the fourth place.
std::vector<Product> standardProducts() {
    return {
        {0, "5,0,0,0,0", 1000, "arrow_5", "ITEM_ARROW"},
        {3, "0,0,0,10,0", 1800, "bomb_10", "ITEM_BOMB"},
        {4, "0,0,0,0,5", 1200, "bulb_5", "BULB"},
        {5, "20,20,20,20,20", 9900, "pack_all", "SPRING"},
    };
}

ServerProcess::ServerProcess(std::vector<std::string> extra) : folder_(makeFolder()) {
    writeShopTable(folder_ / "data/selling/selling.data", standardProducts());
    // Port 0 lets the system pick a free port, so servers can run side by side; the port file
    // tells start() which one it was.
    args_ = {"--port", "0", "--port-file", (folder_ / "port").string(), "--database",
             (folder_ / "db/server.db").string(), "--shop-table",
             (folder_ / "data/selling/selling.data").string(), "--test-clock", "on",
             "--hash-threads", "2",
             // The tests of the game rules drive the server as an old client on a trusted
             // network would; the session tests turn this off (later flags win).
             "--trusted-network", "on", "--checks-per-minute", "100000", "--new-accounts-per-hour",
             "100000"};
    args_.insert(args_.end(), extra.begin(), extra.end());
}

ServerProcess::~ServerProcess() {
    // The child must be gone before its folder is removed, or it could still write there. The
    // error code form of remove_all keeps a failed removal from throwing out of the destructor.
    if (running()) {
        kill();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

bool ServerProcess::start() {
    std::error_code ignored;
    // A port file left by an earlier run would be read at once below, and the calls would go to
    // the old port.
    std::filesystem::remove(folder_ / "port", ignored);
    // The settings under test come from flags only, never from the environment we run in.
    unsetenv("QUIBO_AUTOLOGIN_PASSCODE");
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    if (descriptorLimit_ > 0) {
        // The child inherits the limit; ours is put back right after.
        rlimit lowered = saved;
        // Only the soft limit is lowered. The hard one stays, so this process may raise its own
        // limit again after the spawn.
        lowered.rlim_cur = static_cast<rlim_t>(descriptorLimit_);
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    pid_ = spawn(args_, (folder_ / "log").string());
    setrlimit(RLIMIT_NOFILE, &saved);
    if (pid_ <= 0) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        // Until the server has written its port the file is missing or empty, the read fails and
        // the loop tries again.
        std::ifstream in(folder_ / "port");
        int port = 0;
        if (in >> port && port > 0) {
            port_ = static_cast<std::uint16_t>(port);
            return true;
        }
        int status = 0;
        // Notices a child that has already ended, for example over a bad flag, and gives up at
        // once instead of waiting out the 20 seconds. This also reaps it, so the process ID must
        // be forgotten.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // On a timeout the child may still be running; pid_ is kept so that it can still be killed.
    return false;
}

// Changes the limit of the running child, not ours. A negative number lifts it back to the hard
// limit, which is left alone so that this remains possible.
bool ServerProcess::limitFileSize(long long bytes) {
    rlimit limit{};
    if (pid_ <= 0 || prlimit(pid_, RLIMIT_FSIZE, nullptr, &limit) != 0) {
        return false;
    }
    limit.rlim_cur = bytes < 0 ? limit.rlim_max : static_cast<rlim_t>(bytes);
    return prlimit(pid_, RLIMIT_FSIZE, &limit, nullptr) == 0;
}

// The child cannot catch SIGKILL, so none of its shutdown code runs. Waiting afterwards reaps it
// and clears pid_, which lets start() be used again.
void ServerProcess::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitExit();
    }
}

// Does not wait, so a test can act while the server shuts down; waitExit() must follow to collect
// the child.
void ServerProcess::sendTerminate() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
    }
}

// Blocks until the child ends, with no time limit. Without a child, as on a second call, it gives
// -1, the same as for an end by a signal.
int ServerProcess::waitExit() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) {
        return -1;
    }
    pid_ = -1;
    return exitStatus(status);
}

int ServerProcess::terminate() {
    sendTerminate();
    return waitExit();
}

std::string ServerProcess::log() const {
    std::ifstream in(folder_ / "log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Answer ServerProcess::call(const std::string& pathAndQuery, bool post) const {
    return callAs(pathAndQuery, {}, {}, post);
}

Answer ServerProcess::callAs(const std::string& pathAndQuery, const std::string& session,
                             const std::string& fromAddress, bool post) const {
    Answer answer;
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    if (!session.empty()) {
        headers = curl_slist_append(headers, ("Authorization: Bearer " + session).c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }
    if (!fromAddress.empty()) {
        // The prefix tells curl that the value is an address or host name and not the name of a
        // network interface.
        curl_easy_setopt(curl, CURLOPT_INTERFACE, ("host!" + fromAddress).c_str());
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.text);
    if (post) {
        // An empty body is enough to turn the request into a POST.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
    }
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
        // With exceptions turned off, text that is not JSON gives a discarded value, which
        // is_object() and succeeded() treat as no object. If the transfer itself fails, status and
        // body keep their initial values.
        answer.body = nlohmann::json::parse(answer.text, nullptr, false);
    }
    // curl does not copy the header list, so it is freed after the handle that uses it. Freeing a
    // null list does nothing.
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    return answer;
}

std::string encode(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // isalnum is undefined for negative values, which bytes above 127 can be in a plain char.
        // Encoding goes byte by byte: a space becomes %20, and a two-byte UTF-8 letter such as C3
        // A9 becomes %c3%a9.
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) != 0 || c == '-' || c == '.' || c == '_') {
            out += c;
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            out += '%';
            out += kHex[u >> 4U];
            out += kHex[u & 0xFU];
        }
    }
    return out;
}

// For runs that are meant to end by themselves: it waits without a time limit and passes the
// arguments as they are, with none of the constructor's flags. The output is set only when the
// program could be started and waited for; -1 means that it could not, or that a signal ended it.
int runToExit(const std::vector<std::string>& args, std::string& output) {
    const std::filesystem::path folder = makeFolder();
    const std::string logFile = (folder / "log").string();
    const pid_t pid = spawn(args, logFile);
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    std::ifstream in(logFile);
    std::stringstream text;
    text << in.rdbuf();
    output = text.str();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return exitStatus(status);
}

}  // namespace quibo::server::testing
