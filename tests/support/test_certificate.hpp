#pragma once
// A throwaway TLS identity for test servers on this machine: a fresh key and a self-signed
// certificate valid for 127.0.0.1 and localhost, written as PEM into a private temp folder that
// is removed with the object. Being self-signed, the certificate file is also the one CA a
// client has to trust to talk to a server using it.

#include <filesystem>
#include <optional>
#include <string>

namespace quibo::test {

class TestCertificate {
  public:
    // Makes a new key and certificate; nullopt (and the reason in error) when OpenSSL or the
    // file system refuses.
    static std::optional<TestCertificate> make(std::string* error = nullptr);

    ~TestCertificate();
    TestCertificate(TestCertificate&& other) noexcept;
    TestCertificate& operator=(TestCertificate&& other) noexcept;
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    // The certificate (PEM): served by the server, trusted by the client.
    std::filesystem::path certificateFile() const { return folder_ / "certificate.pem"; }
    // The private key (PEM, unencrypted).
    std::filesystem::path keyFile() const { return folder_ / "key.pem"; }

  private:
    explicit TestCertificate(std::filesystem::path folder) : folder_(std::move(folder)) {}
    void removeFolder() noexcept;

    std::filesystem::path folder_;
};

}  // namespace quibo::test
