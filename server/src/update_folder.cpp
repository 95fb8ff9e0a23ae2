/*
 * Serves files for GET requests out of one folder that is opened once and held as a descriptor.
 * serve() refuses other methods, then openBelow() has partsOf() split and decode the requested
 * name and walks down one directory at a time, relative to the held descriptor. No path string is
 * ever joined from the request, and a symbolic link at any step ends the walk. A bad name gives
 * 400, anything that cannot be opened as a regular file gives 404, and success puts the open
 * descriptor in the reply.
 */
#include "update_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <uriparser/Uri.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quibo::server {
namespace {

constexpr const char* kNotFound = R"({"TYPE":"UPDATE","SUCCESS":false,"ERROR":"no such file"})";
constexpr const char* kBadName = R"({"TYPE":"UPDATE","SUCCESS":false,"ERROR":"bad file name"})";
constexpr const char* kOnlyGet =
    R"({"TYPE":"UPDATE","SUCCESS":false,"ERROR":"only GET is served here"})";
constexpr std::size_t kMaxParts = 32;

// Closes on every path out of the walk.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would close the same descriptor number twice, perhaps after it was reused for another
    // file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Leaves -1 behind, so the destructor closes nothing and the caller owns the descriptor.
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

  private:
    int fd_;
};

// The decoded parts of `name`, or nothing when one is empty, "." or "..", hidden (a leading
// dot), or decodes to a slash, a backslash or a control character.
std::optional<std::vector<std::string>> partsOf(std::string_view name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // With <= a trailing slash still yields a last, empty part: "a/" has size 2 and start reaches
    // 2, so it is refused, as is an empty name.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        std::string part(name.substr(start, end - start));
        // Splitting comes before decoding, so "a/b%20c.zip" gives "a" and "b c.zip", while "a%2Fb"
        // stays one part and is refused below for its slash. Decoding never lengthens the text, so
        // it fits in place.
        const char* stop = uriUnescapeInPlaceExA(part.data(), URI_FALSE, URI_BR_DONT_TOUCH);
        part.resize(static_cast<std::size_t>(stop - part.data()));
        // Tested after decoding, so "%2e%2e" is caught like "..". A 33rd part is refused too.
        if (part.empty() || part.front() == '.' || parts.size() == kMaxParts) {
            return std::nullopt;
        }
        for (const char c : part) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7F || c == '/' || c == '\\') {
                return std::nullopt;  // also an encoded zero byte, which ends nothing here
            }
        }
        parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

std::string contentTypeOf(const std::string& name) {
    const auto endsWith = [&](std::string_view suffix) { return name.ends_with(suffix); };
    if (endsWith(".manifest") || endsWith(".json")) {
        return "application/json";
    }
    if (endsWith(".zip")) {
        return "application/zip";
    }
    return "application/octet-stream";
}

}  // namespace

std::unique_ptr<UpdateFolder> UpdateFolder::open(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open the update folder " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<UpdateFolder>(new UpdateFolder(fd));
}

UpdateFolder::~UpdateFolder() {
    ::close(folder_);
}

int UpdateFolder::openBelow(std::string_view name, unsigned& status) const {
    const auto parts = partsOf(name);
    if (!parts) {
        status = 400;
        return -1;
    }
    // Every failure from here on reports this value.
    status = 404;
    // A duplicate, because reset() closes what it held and folder_ must stay open for later
    // requests.
    Descriptor at(::fcntl(folder_, F_DUPFD_CLOEXEC, 0));
    for (std::size_t i = 0; i + 1 < parts->size() && at.get() >= 0; ++i) {
        // The argument is evaluated first, so the parent is still open during openat and closed
        // only afterwards. A failure stores -1, which ends the loop.
        at.reset(::openat(at.get(), (*parts)[i].c_str(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    if (at.get() < 0) {
        return -1;
    }
    // Non-blocking, so a FIFO planted in the folder cannot hold the thread on open.
    Descriptor file(
        ::openat(at.get(), parts->back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    // Checks the opened descriptor rather than the path, so the file examined is the very one
    // served.
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    status = 200;
    return file.release();
}

HttpReply UpdateFolder::serve(std::string_view method, std::string_view name) const {
    if (method != "GET") {
        HttpReply refused = HttpReply::json(405, kOnlyGet);
        refused.headers.emplace_back("Allow", "GET");
        return refused;
    }
    unsigned status = 404;
    const int fd = openBelow(name, status);
    if (fd < 0) {
        return HttpReply::json(status, status == 400 ? kBadName : kNotFound);
    }
    HttpReply reply = HttpReply::json(200, {});
    reply.file = std::make_shared<HttpFile>(fd);
    reply.contentType = contentTypeOf(std::string(name));
    return reply;
}

}  // namespace quibo::server
