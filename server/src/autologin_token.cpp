/*
 * Draws random bytes with libsodium, turns them into text and hashes that text, not the bytes, so
 * a presented token is checked by hashing it the same way and comparing hex digests.
 */
#include "autologin_token.hpp"

#include <sodium.h>

#include <array>

namespace quibo::server {
namespace {

constexpr std::size_t kTokenBytes = 32;

}  // namespace

AutoLoginToken newAutoLoginToken() {
    std::array<unsigned char, kTokenBytes> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    constexpr int kVariant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    // The encoded length includes a terminating zero: 43 characters plus one, cut off again by the
    // resize below.
    std::string text(sodium_base64_ENCODED_LEN(kTokenBytes, kVariant), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), kVariant);
    text.resize(text.find('\0'));
    sodium_memzero(bytes.data(), bytes.size());
    std::string digest = autoLoginDigest(text);
    return {std::move(text), std::move(digest)};
}

std::string autoLoginDigest(std::string_view tokenText) {
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(tokenText.data()),
                       tokenText.size());
    // sodium_bin2hex writes a terminating zero too, so 32 bytes need 65 characters and pop_back
    // leaves 64.
    std::string hex(digest.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    hex.pop_back();
    return hex;
}

bool autoLoginTokenMatches(std::string_view presented, const std::string& storedDigest) {
    if (storedDigest.empty()) {
        return false;
    }
    const std::string digest = autoLoginDigest(presented);
    // sodium_memcmp takes one length for both sides, so the sizes must agree first.
    return digest.size() == storedDigest.size() &&
           sodium_memcmp(digest.data(), storedDigest.data(), digest.size()) == 0;
}

}  // namespace quibo::server
