/*
 * Computes SHA-256 through OpenSSL and returns it as lowercase hex. Each public function feeds a
 * Digest and then asks it for the text. Failure shows as an empty string for in-memory input and
 * as nullopt for a file.
 */
#include "kite/net/sha256.hpp"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <memory>

namespace kite {
namespace {

// ok_ turns false at the first failure and stays so, which lets callers ignore add and check only
// hex. Call hex once, after the last add, because it finalizes the context.
class Digest {
  public:
    Digest() : context_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
        ok_ = context_ && EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) == 1;
    }
    void add(const void* data, std::size_t length) {
        ok_ = ok_ && EVP_DigestUpdate(context_.get(), data, length) == 1;
    }
    std::optional<std::string> hex() {
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
        unsigned int length = 0;
        if (!ok_ || EVP_DigestFinal_ex(context_.get(), digest.data(), &length) != 1) {
            return std::nullopt;
        }
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string out;
        out.reserve(length * 2U);
        for (unsigned int i = 0; i < length; ++i) {
            // The high half of the byte comes first: 0xA7 becomes "a7".
            out.push_back(kDigits[digest[i] >> 4U]);
            out.push_back(kDigits[digest[i] & 0x0FU]);
        }
        return out;
    }

  private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context_;
    bool ok_ = false;
};

}  // namespace

std::string sha256Hex(std::span<const std::uint8_t> bytes) {
    Digest digest;
    digest.add(bytes.data(), bytes.size());
    return digest.hex().value_or(std::string());
}

std::string sha256Hex(std::string_view text) {
    Digest digest;
    digest.add(text.data(), text.size());
    return digest.hex().value_or(std::string());
}

std::optional<std::string> sha256HexOfFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    Digest digest;
    std::array<char, 64 * 1024> chunk{};
    // The last read usually comes up short, so gcount gives the real length: 100000 bytes arrive
    // as 65536 and then 34464.
    while (in) {
        in.read(chunk.data(), chunk.size());
        digest.add(chunk.data(), static_cast<std::size_t>(in.gcount()));
    }
    // Reaching the end of the file does not set bad, but a read error does; without this check a
    // partial file would get a plausible digest.
    if (in.bad()) {
        return std::nullopt;
    }
    return digest.hex();
}

}  // namespace kite
