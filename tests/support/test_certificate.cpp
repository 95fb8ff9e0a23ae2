/*
 * Makes a P-256 key and a certificate signed with it, and writes both as PEM into a new temp
 * folder. make() runs these steps in order and stops at the first that fails; the helpers report
 * failure as null, false or nullopt, and make() turns that into a message. Smart pointers free the
 * OpenSSL objects. The TestCertificate then owns only the folder: moves hand it over, the
 * destructor deletes it, and an empty folder_ means there is nothing to delete.
 */
#include "test_certificate.hpp"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>

#include <array>
#include <memory>
#include <system_error>
#include <utility>

namespace quibo::test {
namespace {

// Takes the free function as a template argument, so the deleter holds no state and the aliases
// below need only the pointer.
template <auto Free>
struct Freer {
    template <class T>
    void operator()(T* p) const noexcept {
        Free(p);
    }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY_free>>;
using KeyContextPtr = std::unique_ptr<EVP_PKEY_CTX, Freer<EVP_PKEY_CTX_free>>;
using CertPtr = std::unique_ptr<X509, Freer<X509_free>>;
using ExtensionPtr = std::unique_ptr<X509_EXTENSION, Freer<X509_EXTENSION_free>>;
using BioPtr = std::unique_ptr<BIO, Freer<BIO_free_all>>;
using BignumPtr = std::unique_ptr<BIGNUM, Freer<BN_free>>;

// What went wrong, with OpenSSL's own reason when it left one.
std::string failure(const char* step) {
    std::string text = std::string(step) + " failed";
    // ERR_get_error takes the oldest queued error, usually the root cause; the rest is cleared
    // below so that it cannot turn up in a later message.
    if (const unsigned long code = ERR_get_error(); code != 0) {
        std::array<char, 256> reason{};
        ERR_error_string_n(code, reason.data(), reason.size());
        text += std::string(": ") + reason.data();
    }
    ERR_clear_error();
    return text;
}

KeyPtr newKey() {
    // P-256 keeps generation in the milliseconds, so every test may have its own identity.
    KeyContextPtr context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    // The group can be set only after keygen_init. These calls may return negative values as well
    // as 0 on failure, so both are tested for.
    if (!context || EVP_PKEY_keygen_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_group_name(context.get(), "P-256") <= 0 ||
        EVP_PKEY_generate(context.get(), &key) <= 0) {
        return nullptr;
    }
    return KeyPtr(key);
}

// Random and positive: certificates made in one run must never share issuer and serial.
bool setRandomSerial(X509* cert) {
    std::array<unsigned char, 8> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        return false;
    }
    // Clears the top bit, so 0xF3 becomes 0x73: the number stays below 2^63 and needs no extra
    // sign byte in DER.
    bytes[0] &= 0x7F;
    const BignumPtr number(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
    return number && BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(cert)) != nullptr;
}

bool addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX context{};
    // The certificate is both issuer and subject here; "hash" and "keyid:always" take their data
    // from it.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    const ExtensionPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    return extension && X509_add_ext(cert, extension.get(), -1) == 1;
}

// Order matters: "keyid:always" copies the subject key identifier, so that extension has to be
// there already, and "hash" needs the public key, which newCertificate() sets first.
bool addExtensions(X509* cert) {
    // Its own CA (so a client can trust exactly this file) and a server for both local names.
    return addExtension(cert, NID_basic_constraints, "critical,CA:TRUE") &&
           addExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign") &&
           addExtension(cert, NID_ext_key_usage, "serverAuth") &&
           addExtension(cert, NID_subject_key_identifier, "hash") &&
           addExtension(cert, NID_authority_key_identifier, "keyid:always") &&
           addExtension(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
}

bool setName(X509* cert) {
    // name points into the certificate, so adding the entry changes it directly. The issuer is
    // copied from it afterwards, making both names equal as a self-signed certificate needs.
    X509_NAME* name = X509_get_subject_name(cert);
    const auto* common = reinterpret_cast<const unsigned char*>("quibo test server");
    return X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, common, -1, -1, 0) == 1 &&
           X509_set_issuer_name(cert, name) == 1;
}

CertPtr newCertificate(EVP_PKEY* key) {
    // The chain below stops at the first failure. Signing comes last because the signature covers
    // everything set before it; X509_sign returns the signature's length, hence the test for more
    // than 0.
    CertPtr cert(X509_new());
    // An hour back absorbs clock skew; a day ahead outlives any test run.
    const bool ok = cert && X509_set_version(cert.get(), X509_VERSION_3) == 1 &&
                    setRandomSerial(cert.get()) &&
                    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) != nullptr &&
                    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600) != nullptr &&
                    setName(cert.get()) && X509_set_pubkey(cert.get(), key) == 1 &&
                    addExtensions(cert.get()) && X509_sign(cert.get(), key, EVP_sha256()) > 0;
    return ok ? std::move(cert) : nullptr;
}

bool writeCertificate(const std::filesystem::path& path, X509* cert) {
    const BioPtr out(BIO_new_file(path.c_str(), "w"));
    return out && PEM_write_bio_X509(out.get(), cert) == 1;
}

bool writeKey(const std::filesystem::path& path, EVP_PKEY* key) {
    const BioPtr out(BIO_new_file(path.c_str(), "w"));
    return out &&
           PEM_write_bio_PrivateKey(out.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
}

// mkdtemp: unique even when many test processes start at the same moment.
std::optional<std::filesystem::path> newFolder() {
    std::error_code error;
    const auto base = std::filesystem::temp_directory_path(error);
    if (error) {
        return std::nullopt;
    }
    std::string pattern = (base / "quibo-tls-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return std::nullopt;
    }
    return std::filesystem::path(pattern);
}

}  // namespace

std::optional<TestCertificate> TestCertificate::make(std::string* error) {
    auto fail = [error](std::string reason) -> std::optional<TestCertificate> {
        if (error != nullptr) {
            *error = std::move(reason);
        }
        return std::nullopt;
    };
    const KeyPtr key = newKey();
    if (!key) {
        return fail(failure("key generation"));
    }
    const CertPtr cert = newCertificate(key.get());
    if (!cert) {
        return fail(failure("certificate signing"));
    }
    const auto folder = newFolder();
    if (!folder) {
        return fail("cannot make a temp folder");
    }
    // Built before the files are written, so its destructor removes the folder when a write fails.
    TestCertificate made(*folder);
    if (!writeCertificate(made.certificateFile(), cert.get()) ||
        !writeKey(made.keyFile(), key.get())) {
        return fail(failure("writing the PEM files"));
    }
    return made;
}

TestCertificate::~TestCertificate() {
    removeFolder();
}

// The exchange leaves other.folder_ empty for certain; a plain move promises only a valid path,
// and a leftover name would make the moved-from object delete the folder.
TestCertificate::TestCertificate(TestCertificate&& other) noexcept
    : folder_(std::exchange(other.folder_, {})) {}

TestCertificate& TestCertificate::operator=(TestCertificate&& other) noexcept {
    if (this != &other) {
        removeFolder();
        folder_ = std::exchange(other.folder_, {});
    }
    return *this;
}

void TestCertificate::removeFolder() noexcept {
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        folder_.clear();
    }
}

}  // namespace quibo::test
