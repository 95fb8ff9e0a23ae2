#pragma once
// Per-account auto-login tokens: a random secret handed to the game once, of which the server
// keeps only a digest. The token is high-entropy, so a fast digest is enough (no slow password
// hash); it is compared in constant time.

#include <string>
#include <string_view>

namespace quibo::server {

struct AutoLoginToken {
    std::string text;    // what the game stores and sends back in the password slot
    std::string digest;  // what the server keeps (hex SHA-256 of the text)
};

// 256 random bits (libsodium), as URL-safe base64 without padding (43 characters).
AutoLoginToken newAutoLoginToken();

std::string autoLoginDigest(std::string_view tokenText);

// True when `presented` is the token whose digest is `storedDigest`; false for an empty digest
// (the account has no token yet).
bool autoLoginTokenMatches(std::string_view presented, const std::string& storedDigest);

}  // namespace quibo::server
