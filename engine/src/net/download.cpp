/*
 * Downloads one URL, blocking the calling thread, either into a file or into memory. Both entry
 * points wrap their target in a Sink and hand it to perform, which sets up the handle and runs the
 * transfer; during it curl calls onData for each piece and onProgress for progress and cancelling.
 * Neither leaves partial data behind on failure: the file is removed or the vector emptied.
 */
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <system_error>

#include "curl_support.hpp"
#include "kite/base/log.hpp"
#include "kite/net/http_client.hpp"

namespace kite {
namespace {

// One of file and memory must be set; onData uses memory only when file is null. bytes counts what
// was stored.
struct Sink {
    std::FILE* file = nullptr;
    std::vector<std::uint8_t>* memory = nullptr;
    std::uint64_t bytes = 0;
    const DownloadProgress* progress = nullptr;
    const std::atomic<bool>* cancel = nullptr;
};

std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
    auto& sink = *static_cast<Sink*>(user);
    const std::size_t length = size * count;
    if (sink.file != nullptr) {
        if (std::fwrite(data, 1, length, sink.file) != length) {
            return 0;  // a short count makes curl stop with a write error
        }
    } else {
        sink.memory->insert(sink.memory->end(), data, data + length);
    }
    sink.bytes += length;
    return length;
}

int onProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    const auto& sink = *static_cast<Sink*>(user);
    // A nonzero return makes curl abort, which perform reports as "cancelled". curl calls this
    // about once a second even when no data arrives, so a stalled transfer can be cancelled too.
    if (sink.cancel != nullptr && sink.cancel->load()) {
        return 1;
    }
    if (sink.progress != nullptr && *sink.progress) {
        (*sink.progress)(static_cast<std::uint64_t>(now), static_cast<std::uint64_t>(total));
    }
    return 0;
}

DownloadResult perform(const std::string& url, Sink& sink, const DownloadOptions& options) {
    DownloadResult result;
    const net_detail::EasyHandle easy = net_detail::newEasy();
    if (!easy) {
        result.error = "cannot start a transfer";
        return result;
    }
    std::array<char, CURL_ERROR_SIZE> error{};
    CURL* e = easy.get();
    net_detail::setCommonOptions(e, url, options.connectTimeout);
    net_detail::setTrust(e, options.caFile);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);
    // curl leaves the progress callback off by default, and without it cancel would have no
    // effect.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &sink);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error.data());
    // Responses of 400 and above count as failures, so an error page is not stored as if it were
    // the content.
    curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    // Gives up when less than 1 byte per second arrives for the time below. That is in whole
    // seconds: 2500 ms gives 2, and 400 ms gives 1 rather than 0, which would switch the check
    // off.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME,
                     std::max(1L, static_cast<long>(options.stallTimeout.count() / 1000)));
    if (options.maxBytes > 0) {
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    }
    const CURLcode code = curl_easy_perform(e);
    result.responseCode = net_detail::responseCodeOf(e);
    result.bytes = sink.bytes;
    if (code == CURLE_ABORTED_BY_CALLBACK) {
        result.error = "cancelled";
    } else if (code != CURLE_OK) {
        result.error = error[0] != '\0' ? error.data() : curl_easy_strerror(code);
    } else {
        result.ok = true;
        return result;
    }
    kite::log("net: download of %s failed: %s", loggableUrl(url).c_str(), result.error.c_str());
    return result;
}

}  // namespace

DownloadResult downloadToFile(const std::string& url, const std::filesystem::path& path,
                              const DownloadProgress& progress, const std::atomic<bool>* cancel,
                              const DownloadOptions& options) {
    // Opening empties any file already at this path, so its old content is gone even if the
    // transfer then fails.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        DownloadResult result;
        result.error = "cannot write " + path.filename().string();
        return result;
    }
    Sink sink{file, nullptr, 0, &progress, cancel};
    DownloadResult result = perform(url, sink, options);
    // On disk before anyone renames it into use: a file reported whole must survive a crash.
    const bool synced = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    // fclose stands first in the condition so that the file is closed whatever the sync gave. A
    // transfer that had already failed keeps its own error message.
    if ((std::fclose(file) != 0 || !synced) && result.ok) {
        result.ok = false;
        result.error = "cannot finish writing " + path.filename().string();
    }
    if (!result.ok) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    return result;
}

DownloadResult downloadToMemory(const std::string& url, std::vector<std::uint8_t>& out,
                                const DownloadProgress& progress, const std::atomic<bool>* cancel,
                                const DownloadOptions& options) {
    out.clear();
    Sink sink{nullptr, &out, 0, &progress, cancel};
    DownloadResult result = perform(url, sink, options);
    if (!result.ok) {
        out.clear();
    }
    return result;
}

}  // namespace kite
