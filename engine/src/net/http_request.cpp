/*
 * Builds requests and reads response headers. The factories stack: post and remove start from get,
 * and put starts from post, so each one changes just the method and, where it applies, the body.
 */
#include <algorithm>
#include <cctype>

#include "kite/net/http_client.hpp"

namespace kite {
namespace {

// The four-iterator std::equal also compares lengths, so "ETag" matches "etag" but not "ETag2".
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // std::tolower is undefined for negative values, which a plain char above 127 can be,
        // hence the casts.
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

const char* toString(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get:
            return "GET";
        case HttpMethod::Post:
            return "POST";
        case HttpMethod::Put:
            return "PUT";
        case HttpMethod::Delete:
            return "DELETE";
    }
    // Reached only when the value is none of the enumerators above.
    return "GET";
}

HttpRequest HttpRequest::get(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    return request;
}

HttpRequest HttpRequest::post(std::string url, std::string body) {
    HttpRequest request = get(std::move(url));
    request.method = HttpMethod::Post;
    request.body = std::move(body);
    return request;
}

HttpRequest HttpRequest::put(std::string url, std::string body) {
    HttpRequest request = post(std::move(url), std::move(body));
    request.method = HttpMethod::Put;
    return request;
}

HttpRequest HttpRequest::remove(std::string url) {
    HttpRequest request = get(std::move(url));
    request.method = HttpMethod::Delete;
    return request;
}

// Returns a copy of the first match when a name repeats. A header that is present but empty gives
// an empty string, not nullopt.
std::optional<std::string> HttpResponse::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace kite
