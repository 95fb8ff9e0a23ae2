/*
 * Holds the libcurl set-up that transfers share, along with helpers for building and logging URLs.
 * newEasy makes sure the global init has run before it creates a handle; setCommonOptions and
 * setTrust then configure that handle before the transfer, and responseCodeOf reads it afterwards.
 */
#include "curl_support.hpp"

#include <algorithm>
#include <mutex>

#include "kite/base/log.hpp"
#include "kite/net/http_client.hpp"

namespace kite {
namespace net_detail {

void ensureCurlReady() {
    static std::once_flag once;
    // A failed init is logged but not tried again, since the flag counts the call as done once the
    // lambda returns.
    std::call_once(once, [] {
        const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (result != CURLE_OK) {
            kite::log("net: curl_global_init failed: %s", curl_easy_strerror(result));
        }
    });
}

EasyHandle newEasy() {
    ensureCurlReady();
    return EasyHandle(curl_easy_init());
}

void setCommonOptions(CURL* easy, const std::string& url,
                      std::chrono::milliseconds connectTimeout) {
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // Worker threads must never get signals (DNS timeouts would use SIGALRM otherwise).
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Only web protocols, also after a redirect: a URL from a server must not reach file://.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    // Five redirects in a row are followed; a sixth ends the transfer with an error.
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "kite/1.0");
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout.count()));
}

void setTrust(CURL* easy, const std::filesystem::path& caFile) {
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (caFile.empty()) {
        return;
    }
    curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
    // The built-in CA folder would still vouch for any public certificate otherwise.
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
}

long responseCodeOf(CURL* easy) {
    // Stays 0 when no response arrived, for example after a failed connection.
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

std::string escapePath(std::string_view path) {
    std::string out;
    std::size_t start = 0;
    while (start <= path.size()) {
        // With no slash left, find returns npos and min turns that into the end of the path. "a
        // b/c" becomes "a%20b/c", and a trailing slash is kept because an empty last part follows
        // it.
        const auto slash = std::min(path.find('/', start), path.size());
        const std::string part(path.substr(start, slash - start));
        char* escaped = curl_easy_escape(nullptr, part.c_str(), static_cast<int>(part.size()));
        out += escaped != nullptr ? escaped : part.c_str();
        curl_free(escaped);
        if (slash < path.size()) {
            out += '/';
        }
        start = slash + 1;
    }
    return out;
}

}  // namespace net_detail

// Keeps the scheme, host, port and path only, so user names, passwords and query strings stay out
// of the log. Text without a scheme does not parse and gives the placeholder.
std::string loggableUrl(std::string_view url) {
    CURLU* parsed = curl_url();
    if (parsed == nullptr) {
        return "<bad url>";
    }
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> owner(parsed, curl_url_cleanup);
    if (curl_url_set(parsed, CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) {
        return "<bad url>";
    }
    auto part = [parsed](CURLUPart which) {
        char* text = nullptr;
        std::string out;
        if (curl_url_get(parsed, which, &text, 0) == CURLUE_OK && text != nullptr) {
            out = text;
        }
        curl_free(text);
        return out;
    };
    std::string out = part(CURLUPART_SCHEME) + "://" + part(CURLUPART_HOST);
    // Empty unless the URL itself names a port; a scheme's default is not filled in.
    if (const std::string port = part(CURLUPART_PORT); !port.empty()) {
        out += ":" + port;
    }
    return out + part(CURLUPART_PATH);
}

}  // namespace kite
