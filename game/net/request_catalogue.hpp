#pragma once
// The game's protocol with its server: every request TYPE, the URL format it is sent with and
// how each of its argument texts is put into that URL.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quibo {

enum class ArgumentKind {
    // Percent-encoded text ("%s").
    Encoded,
    // Decimal text printed as an integer ("%d"); a text that is no number gives 0.
    Number,
    // Decimal text held as a 32-bit float and printed with two decimals ("%.2f").
    Price,
};

// Whether a request speaks for the player's own account. The server finds that account by the
// request's first argument and answers a request without one as malformed, so the client never
// sends such a request with that argument empty.
enum class Account {
    Anyone,
    Player,
};

struct RequestFormat {
    std::string_view type;
    // printf-like; the first "%s" is the server's base address, the others take the
    // arguments in order.
    std::string_view url;
    std::vector<ArgumentKind> arguments;
    Account account;
};

// True when the request would name the player's account with an empty text: it is not sent.
bool lacksPlayer(const RequestFormat& format, const std::vector<std::string>& arguments);

const std::vector<RequestFormat>& requestCatalogue();

// Null for a TYPE that is not in the catalogue (compared as exact texts).
const RequestFormat* findRequestFormat(std::string_view type);

// The URL of one request; nullopt (and the reason in `error`, which never holds an argument's
// value) when an argument is missing or the format does not fit its arguments. Extra
// arguments are ignored.
std::optional<std::string> buildRequestUrl(std::string_view baseUrl, const RequestFormat& format,
                                           const std::vector<std::string>& arguments,
                                           std::string* error = nullptr);

// The conversions of one argument, on their own.
std::string encodedArgument(std::string_view text);
std::string numberArgument(std::string_view text);
std::string priceArgument(std::string_view text);

}  // namespace quibo
