#pragma once
// What every libcurl user in the net module shares: one global init, owning handles, and the
// options each transfer gets (protocols, signals, user agent).

#include <curl/curl.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kite::net_detail {

// curl_global_init exactly once per process, before the first handle.
void ensureCurlReady();

struct EasyDeleter {
    void operator()(CURL* easy) const noexcept { curl_easy_cleanup(easy); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const noexcept { curl_multi_cleanup(multi); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using SlistHandle = std::unique_ptr<curl_slist, SlistDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;

EasyHandle newEasy();

// Options every transfer shares; url must outlive nothing (curl copies it).
void setCommonOptions(CURL* easy, const std::string& url, std::chrono::milliseconds connectTimeout);

// Peer and host name are always checked; caFile (when set) replaces the system's CA store.
void setTrust(CURL* easy, const std::filesystem::path& caFile);

long responseCodeOf(CURL* easy);

// Percent-encodes each part of a relative path, keeping the slashes between them.
std::string escapePath(std::string_view path);

}  // namespace kite::net_detail
