/*
 * Reads a whole file into memory, and replaces one by way of a temporary neighbour so that the
 * final path leads to either the old bytes or the new ones. The order is fixed: the temporary file
 * is written, synced and closed before the rename, and the folder is synced after it. Write steps
 * report failure as text built from errno, with an empty string for success; reading reports it as
 * an empty optional.
 */
#include "settings_file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace kite::settings_io {
namespace {

// Closes the descriptor when the scope ends, whichever way it ends.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now so that a failing close is seen (some file systems report write errors here).
    bool close() {
        // The member is cleared before the call, so the destructor cannot close the same number
        // again, even when this close fails.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// Reads errno, so call it before anything that can change errno, such as the unlink after a failed
// rename.
std::string errnoText(const char* step) {
    return std::string(step) + ": " + std::strerror(errno);
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // write may take fewer bytes than offered: if 4 of 10 are accepted, the view shrinks to
        // the last 6 and the loop goes on.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string writeTemp(const std::filesystem::path& temp, std::string_view contents) {
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
        return errnoText("open");
    }
    // A temp file left by an older build may have looser rights; the settings stay private.
    if (::fchmod(fd.get(), 0600) != 0) {
        return errnoText("fchmod");
    }
    if (!writeAll(fd.get(), contents)) {
        return errnoText("write");
    }
    // Without this sync before the rename, a crash could leave the final name on an empty or
    // partial file.
    if (::fsync(fd.get()) != 0) {
        return errnoText("fsync");
    }
    if (!fd.close()) {
        return errnoText("close");
    }
    return {};
}

// A rename changes the folder's own entries, so it is sure to survive a power cut only once the
// folder is synced as well.
std::string syncFolder(const std::filesystem::path& folder) {
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) {
        return errnoText("open folder");
    }
    if (::fsync(fd.get()) != 0) {
        return errnoText("fsync folder");
    }
    return {};
}

}  // namespace

// An empty file gives an empty string, not nullopt. A read error halfway drops the bytes gathered
// so far.
std::optional<std::string> readFile(const std::filesystem::path& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        return std::nullopt;
    }
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            return out;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string replaceAtomically(const std::filesystem::path& path, std::string_view contents) {
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return "create folder: " + ec.message();
    }
    // Staying in the target's folder keeps both names on one file system, which rename needs.
    std::filesystem::path temp = path;
    temp += ".tmp";
    if (std::string error = writeTemp(temp, contents); !error.empty()) {
        ::unlink(temp.c_str());
        return error;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        std::string error = errnoText("rename");
        ::unlink(temp.c_str());
        return error;
    }
    // An error from here comes after the rename, so the new contents are already in place.
    return syncFolder(folder);
}

}  // namespace kite::settings_io
