/*
 * Checks how a request type and its text arguments become an address: the table of formats is
 * complete and fits its argument lists, numbers and prices are read leniently, and text is
 * escaped. Everything here is plain function calls, with no server and no engine.
 */
#include "net/request_catalogue.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quibo {
namespace {

TEST(RequestCatalogueTest, HoldsTheSixteenTypesEachWithAFormatThatFitsItsArguments) {
    const std::set<std::string> expected = {
        "ID_CHECK",  "NICKNAME_CHECK", "SIGNUP",    "LOGIN",       "GUEST_LOGIN", "GUEST_JOIN",
        "RESET",     "STAGE_CLEAR",    "RANKING",   "USE_BULB",    "PLUS_BULB",   "USE_ITEM",
        "PLUS_ITEM", "BUY_ITEM",       "SET_CLEAR", "SPECIAL_PACK"};
    std::set<std::string> types;
    for (const auto& format : requestCatalogue()) {
        types.emplace(format.type);
        // "7" works as text, number and price alike, so one value fills every format. It needs no
        // escaping, so a '%' in the address could come only from the format itself.
        const std::vector<std::string> arguments(format.arguments.size(), "7");
        std::string error;
        const auto url = buildRequestUrl("http://h:8080", format, arguments, &error);
        ASSERT_TRUE(url.has_value()) << format.type << ": " << error;
        EXPECT_EQ(url->rfind("http://h:8080/", 0), 0U) << *url;
        EXPECT_EQ(url->find('%'), std::string::npos) << *url;
        if (!format.arguments.empty()) {
            // One argument too few: the error names the last position, such as "argument 2 of 2 is
            // missing".
            const std::vector<std::string> fewer(format.arguments.size() - 1, "7");
            EXPECT_FALSE(buildRequestUrl("http://h:8080", format, fewer, &error).has_value());
            EXPECT_EQ(error, "argument " + std::to_string(format.arguments.size()) + " of " +
                                 std::to_string(format.arguments.size()) + " is missing");
        }
    }
    EXPECT_EQ(types, expected);
    // The lookup is exact: lower case or a trailing space finds nothing.
    EXPECT_EQ(findRequestFormat("login"), nullptr);
    EXPECT_EQ(findRequestFormat("LOGIN "), nullptr);
}

TEST(RequestCatalogueTest, ExtraArgumentsAreIgnored) {
    const RequestFormat* reset = findRequestFormat("RESET");
    ASSERT_NE(reset, nullptr);
    // RESET takes one argument, so "more" is dropped. Its path is user_reset, not the type in
    // lower case.
    EXPECT_EQ(buildRequestUrl("http://h", *reset, {"me", "more"}), "http://h/user_reset/?id=me");
}

TEST(RequestCatalogueTest, ConversionsReadTextTheWayTheCLibraryDoes) {
    struct Case {
        std::string text;
        std::string number;
        std::string price;
    };
    // A number stops at the first character that does not fit, so "1e2" gives 1, while a price
    // reads the exponent and gives 100.00. 99999999999 is held at the largest 32-bit int, but as a
    // price becomes the nearest float, 99999997952.
    const std::vector<Case> cases = {
        {"12", "12", "12.00"},     {"1.5", "1", "1.50"},
        {" 42abc", "42", "42.00"}, {"-7", "-7", "-7.00"},
        {"+3.25", "3", "3.25"},    {"", "0", "0.00"},
        {"twelve", "0", "0.00"},   {"99999999999", "2147483647", "99999997952.00"},
        {"2.675", "2", "2.67"},  // the float just below 2.675
        {"1e2", "1", "100.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numberArgument(c.text), c.number) << c.text;
        EXPECT_EQ(priceArgument(c.text), c.price) << c.text;
    }
}

TEST(RequestCatalogueTest, TextArgumentsCannotSplitTheQuery) {
    // A space becomes %20 and not '+', and the hex digits are lower case.
    EXPECT_EQ(encodedArgument("a b&c=d?e#f+g%"), "a%20b%26c%3dd%3fe%23f%2bg%25");
    EXPECT_EQ(encodedArgument("item_glasses"), "item_glasses");
    EXPECT_EQ(encodedArgument("com.quibo-pack.1"), "com.quibo-pack.1");
}

}  // namespace
}  // namespace quibo
