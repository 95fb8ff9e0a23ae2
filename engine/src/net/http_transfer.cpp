/*
 * Turns a request into a ready curl handle, and curl's result into a response. configure hands
 * curl the Transfer's own address, through which onBody and onHeader collect the answer while curl
 * runs; judge then settles the outcome. Curl keeps raw pointers to the Transfer, its error buffer,
 * its header list and its request body, so the Transfer must neither move nor die until curl is
 * done with the handle.
 */
#include "http_transfer.hpp"

#include "kite/base/log.hpp"

namespace kite::net_detail {
namespace {

// The result is a view into text, so it lives no longer than the buffer behind it. Blank input
// gives an empty view.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Curl delivers the body in pieces, so each call appends. Returning any number other than the size
// received makes curl abort the transfer.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& body = static_cast<Transfer*>(user)->response.body;
    body.insert(body.end(), data, data + size * count);
    return size * count;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& headers = static_cast<Transfer*>(user)->response.headers;
    // Curl passes one header line per call, line ending included and without a terminating zero,
    // so the length must come from size * count.
    const std::string_view line = trimmed(std::string_view(data, size * count));
    // A new status line starts the headers of the next answer (after a redirect or 100).
    if (line.starts_with("HTTP/")) {
        headers.clear();
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        headers.emplace_back(std::string(trimmed(line.substr(0, colon))),
                             std::string(trimmed(line.substr(colon + 1))));
    }
    return size * count;
}

// PUT and DELETE send a body through the POST options, with CUSTOMREQUEST replacing the method
// word. A DELETE without a body returns before those options, while an empty PUT still goes out
// with a body length of 0.
void setMethodAndBody(CURL* easy, const HttpRequest& request) {
    switch (request.method) {
        case HttpMethod::Get:
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            return;
        case HttpMethod::Post:
            break;
        case HttpMethod::Put:
        case HttpMethod::Delete:
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, toString(request.method));
            if (request.body.empty() && request.method == HttpMethod::Delete) {
                return;
            }
            break;
    }
    // With an explicit size, curl does not measure the body with strlen, so it may contain zero
    // bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
    // Curl does not copy POSTFIELDS; the request's body must stay unchanged until the transfer
    // ends.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
}

SlistHandle headerList(const HttpHeaders& headers) {
    // Servers that never answer "100 Continue" would cost every large body a second.
    curl_slist* list = curl_slist_append(nullptr, "Expect:");
    for (const auto& [name, value] : headers) {
        const std::string line = name + ": " + value;
        // On failure curl_slist_append returns null and leaves the old list intact, so keeping the
        // old pointer loses one header rather than leaking the list.
        if (curl_slist* grown = curl_slist_append(list, line.c_str())) {
            list = grown;
        }
    }
    return SlistHandle(list);
}

}  // namespace

bool configure(Transfer& t) {
    t.easy = net_detail::newEasy();
    if (!t.easy) {
        return false;
    }
    CURL* easy = t.easy.get();
    net_detail::setCommonOptions(easy, t.request.url, t.request.connectTimeout);
    net_detail::setTrust(easy, t.request.caFile);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(t.request.timeout.count()));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.error.data());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
    t.headers = headerList(t.request.headers);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers.get());
    setMethodAndBody(easy, t.request);
    return true;
}

// A completed exchange still counts as failed outside 200 to 299: a 404 yields "HTTP 404". Without
// a handle, as when configure could not make one, the code is 0.
void judge(Transfer& t, CURLcode result) {
    HttpResponse& response = t.response;
    response.tag = t.request.tag;
    response.responseCode = t.easy ? net_detail::responseCodeOf(t.easy.get()) : 0;
    if (result != CURLE_OK) {
        // The error buffer has the more specific text, but curl does not fill it for every error;
        // the generic text covers an empty buffer.
        response.errorText = t.error[0] != '\0' ? t.error.data() : curl_easy_strerror(result);
    } else if (response.responseCode < 200 || response.responseCode > 299) {
        response.errorText = "HTTP " + std::to_string(response.responseCode);
    } else {
        response.succeeded = true;
        return;
    }
    // Addresses stay out of the log: game requests carry who is asking in their paths.
    kite::log("http: %s request \"%s\" failed: %s", toString(t.request.method),
              t.request.tag.c_str(), response.errorText.c_str());
}

}  // namespace kite::net_detail
