#pragma once
// One HTTP transfer: the request, the answer as it arrives, and the curl handle driving it.

#include <array>

#include "curl_support.hpp"
#include "kite/net/http_client.hpp"

namespace kite::net_detail {

struct Transfer {
    HttpRequest request;
    HttpCallback callback;
    HttpResponse response;
    EasyHandle easy;
    SlistHandle headers;
    std::array<char, CURL_ERROR_SIZE> error{};
};

// Makes the easy handle and sets every option from the request; false when curl cannot.
bool configure(Transfer& t);
// Fills the response's outcome once curl is done with the transfer.
void judge(Transfer& t, CURLcode result);

}  // namespace kite::net_detail
