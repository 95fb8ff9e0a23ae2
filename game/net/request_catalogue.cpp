/*
 * Builds request URLs from a constant table. A row pairs a printf-like pattern with the kinds of
 * its arguments; buildRequestUrl walks the pattern, checks each conversion against the kind at the
 * same place and appends the converted text, so no real printf ever sees the pattern. It does not
 * ask whether the account text is empty: that is lacksPlayer's answer, which a caller needs before
 * it builds. Apart from the table there is no shared state.
 */
#include "net/request_catalogue.hpp"

#include <cctype>
#include <charconv>
#include <cstddef>

#include "app/text_utils.hpp"

namespace quibo {

namespace {

using enum ArgumentKind;
using enum Account;

// Every text argument is encoded, also the ones the protocol inserts as they are (item keys,
// product code, device, a localized item name): the encoder leaves letters, digits and
// "-._" unchanged, so those values travel exactly as before, and no text can ever split the
// query or put raw bytes into the URL.
// The player's account is named by the first argument: the ID, or the nickname by which the
// server finds the account for the stage results and the rankings.
const std::vector<RequestFormat> kCatalogue = {
    {"ID_CHECK", "%s/id_check/?id=%s", {Encoded}, Anyone},
    {"NICKNAME_CHECK", "%s/nickname_check/?nickname=%s", {Encoded}, Anyone},
    {"SIGNUP",
     "%s/signup/?id=%s&passwd=%s&nickname=%s&avatar=%d",
     {Encoded, Encoded, Encoded, Number},
     Anyone},
    {"LOGIN", "%s/login/?id=%s&passwd=%s", {Encoded, Encoded}, Player},
    {"GUEST_LOGIN", "%s/guest_login/", {}, Anyone},
    {"GUEST_JOIN",
     "%s/guest_join/?guestid=%s&id=%s&passwd=%s&nickname=%s&avatar=%d",
     {Encoded, Encoded, Encoded, Encoded, Number},
     Player},
    {"RESET", "%s/user_reset/?id=%s", {Encoded}, Player},
    {"STAGE_CLEAR",
     "%s/stage_clear/?nickname=%s&stage=%d&score=%d&star=%d&invention=%d",
     {Encoded, Number, Number, Number, Number},
     Player},
    {"RANKING", "%s/ranking/?nickname=%s&stage=%d", {Encoded, Number}, Player},
    {"USE_BULB", "%s/use_bulb/?id=%s", {Encoded}, Player},
    {"PLUS_BULB", "%s/plus_bulb/?id=%s", {Encoded}, Player},
    {"USE_ITEM", "%s/use_item/?id=%s&item=%s", {Encoded, Encoded}, Player},
    {"PLUS_ITEM", "%s/plus_item/?id=%s&item=%s", {Encoded, Encoded}, Player},
    {"BUY_ITEM",
     "%s/buy_item/?id=%s&item_arrow=%d&item_clock=%d&item_glasses=%d&item_bomb=%d&bulb=%d"
     "&product_id=%s&price=%.2f&device=%s",
     {Encoded, Number, Number, Number, Number, Number, Encoded, Price, Encoded},
     Player},
    {"SET_CLEAR", "%s/set_cleared/?id=%s", {Encoded}, Player},
    {"SPECIAL_PACK", "%s/get_special/", {}, Anyone},
};

enum class Conversion { Text, Integer, TwoDecimals };

// `length` is how many pattern characters the conversion takes up, 2 for "%s" and 4 for "%.2f", so
// the walk can step over it.
struct ConversionAt {
    Conversion conversion;
    std::size_t length;
};

// `at` must not lie past the end of the format, or substr throws. Other printf forms, "%%" and
// "%5d" among them, give nullopt.
std::optional<ConversionAt> conversionAt(std::string_view format, std::size_t at) {
    const std::string_view rest = format.substr(at);
    if (rest.starts_with("%s")) {
        return ConversionAt{Conversion::Text, 2};
    }
    if (rest.starts_with("%d")) {
        return ConversionAt{Conversion::Integer, 2};
    }
    if (rest.starts_with("%.2f")) {
        return ConversionAt{Conversion::TwoDecimals, 4};
    }
    return std::nullopt;
}

// There is no default case, so a compiler that warns about unhandled enumerators points here when
// a kind is added.
bool fits(Conversion conversion, ArgumentKind kind) {
    switch (kind) {
        case Encoded:
            return conversion == Conversion::Text;
        case Number:
            return conversion == Conversion::Integer;
        case Price:
            return conversion == Conversion::TwoDecimals;
    }
    return false;
}

std::string converted(ArgumentKind kind, std::string_view text) {
    switch (kind) {
        case Encoded:
            return encodedArgument(text);
        case Number:
            return numberArgument(text);
        case Price:
            return priceArgument(text);
    }
    return {};
}

// The C library's reading of a decimal text with a fraction: leading blanks, an optional
// sign, the longest number there; 0 when there is none.
float priceValue(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])) != 0) {
        ++start;
    }
    // from_chars takes a minus sign but no plus, so the plus is skipped by hand. After that "+-5"
    // would read as -5, hence the second test, which makes it 0.
    if (start < text.size() && text[start] == '+') {
        ++start;
        if (start < text.size() && text[start] == '-') {
            return 0.0F;
        }
    }
    float value = 0.0F;
    // Reads the longest number at the start, whatever the locale: "3.99abc" gives 3.99. No number,
    // or one out of float's range, sets an error code and gives 0.
    const auto [end, code] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    return code == std::errc() ? value : 0.0F;
}

// Returns nullopt itself, so that a caller can record the reason and leave in one statement.
std::nullopt_t fail(std::string* error, std::string reason) {
    if (error != nullptr) {
        *error = std::move(reason);
    }
    return std::nullopt;
}

}  // namespace

const std::vector<RequestFormat>& requestCatalogue() {
    return kCatalogue;
}

bool lacksPlayer(const RequestFormat& format, const std::vector<std::string>& arguments) {
    // An empty list counts as an empty account, and this test also keeps front() from being called
    // on it.
    return format.account == Player && (arguments.empty() || arguments.front().empty());
}

const RequestFormat* findRequestFormat(std::string_view type) {
    for (const auto& format : kCatalogue) {
        if (format.type == type) {
            // Points into the constant table, so the result stays valid for the whole run.
            return &format;
        }
    }
    return nullptr;
}

std::string encodedArgument(std::string_view text) {
    // A string_view need not end in a NUL, which the C string handed to the encoder must have.
    const std::string copy(text);
    return qURLencode(copy.c_str()).value_or(std::string());
}

std::string numberArgument(std::string_view text) {
    // The text is read as a value and printed anew, so none of its own characters are copied into
    // the URL.
    return std::to_string(decimalValue(text));
}

std::string priceArgument(std::string_view text) {
    // Wide enough for any finite float: the largest has 39 digits before the point, 43 characters
    // with sign and decimals. "2" prints as "2.00". Large prices show the float's coarse steps:
    // "1234567.89" is held as 1234567.875.
    char buffer[64];
    const auto [end, code] = std::to_chars(buffer, buffer + sizeof buffer, priceValue(text),
                                           std::chars_format::fixed, 2);
    return code == std::errc() ? std::string(buffer, end) : std::string("0.00");
}

std::optional<std::string> buildRequestUrl(std::string_view baseUrl, const RequestFormat& format,
                                           const std::vector<std::string>& arguments,
                                           std::string* error) {
    const std::string_view pattern = format.url;
    std::string url;
    // The first "%s" takes the base address and uses up no argument; `next` counts the arguments
    // placed so far. For RANKING with "ann" and "7", `next` stays 0 at the base, is 1 after the
    // nickname and 2 after the stage, and the URL ends in "/ranking/?nickname=ann&stage=7".
    bool baseWritten = false;
    std::size_t next = 0;
    for (std::size_t at = 0; at < pattern.size();) {
        if (pattern[at] != '%') {
            url += pattern[at++];
            continue;
        }
        const auto conversion = conversionAt(pattern, at);
        if (!conversion) {
            return fail(error, "unknown conversion in the URL format");
        }
        at += conversion->length;
        if (!baseWritten) {
            if (conversion->conversion != Conversion::Text) {
                return fail(error, "the URL format does not start with the base address");
            }
            // Inserted as it is: encoding would break the "://" of the address.
            url += baseUrl;
            baseWritten = true;
            continue;
        }
        // A row that contradicts itself is reported before a missing argument, and the size test
        // guards the index beside it.
        if (next >= format.arguments.size() ||
            !fits(conversion->conversion, format.arguments[next])) {
            return fail(error, "the URL format does not fit its arguments");
        }
        if (next >= arguments.size()) {
            // Counted from 1 for the log: GUEST_JOIN with three texts says that argument 4 of 5 is
            // missing.
            return fail(error, "argument " + std::to_string(next + 1) + " of " +
                                   std::to_string(format.arguments.size()) + " is missing");
        }
        url += converted(format.arguments[next], arguments[next]);
        ++next;
    }
    // Catches the opposite mismatch, a row that lists more kinds than its pattern has conversions.
    if (!baseWritten || next != format.arguments.size()) {
        return fail(error, "the URL format does not fit its arguments");
    }
    return url;
}

}  // namespace quibo
