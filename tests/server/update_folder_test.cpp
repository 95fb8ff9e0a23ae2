// The folder of update files under /update/: regular files below the folder, whole and with
// their exact length, by GET only; nothing outside it, no links, no listings.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "server_fixture.hpp"
#include "temp_dir.hpp"

namespace quibo::server::testing {
namespace {

namespace fs = std::filesystem;

// Sends hand-written HTTP requests through a plain socket to a real server process and checks the
// status, headers and body that come back. makeUpdateFolder fills one temporary folder, shared by
// the fixture's tests, before its path is passed on as --update-dir. binaryBytes yields the same
// bytes for writing a file and for checking its download. The last two tests do without the
// fixture: one runs with no update folder, the other names one that does not exist.
struct RawAnswer {
    // Stays 0 when the connection failed or no complete head arrived, so a comparison with a real
    // status code fails.
    int status = 0;
    std::string head;
    std::string body;
};

// One request sent byte for byte (no client tidies the path), the whole answer read back.
RawAnswer exchange(std::uint16_t port, const std::string& method, const std::string& target) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // "Connection: close" matters: the receive loop below ends only when the connection does.
        // The zero Content-Length tells the server that no body follows, also for POST and PUT.
        const std::string request = method + " " + target +
                                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n"
                                    "Connection: close\r\n\r\n";
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[65536];
        // One recv gives at most 64 KiB and often less, so a large file takes many passes. 0
        // (closed by the server) and -1 (error) both end the loop.
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    RawAnswer result;
    const auto split = answer.find("\r\n\r\n");
    // "HTTP/1.1 200" has 12 characters, the least that holds a status code: "HTTP/1.1 " fills
    // positions 0 to 8, the digits 9 to 11.
    if (answer.size() < 12 || split == std::string::npos) {
        return result;
    }
    result.status = std::stoi(answer.substr(9, 3));
    result.head = answer.substr(0, split);
    result.body = answer.substr(split + 4);
    return result;
}

// The line break searched for in front of the name keeps it from matching inside a value or a
// longer name. The match is case-sensitive, and an absent header gives an empty string.
std::string headerOf(const RawAnswer& answer, const std::string& name) {
    const auto at = answer.head.find("\r\n" + name + ": ");
    if (at == std::string::npos) {
        return {};
    }
    const auto start = at + name.size() + 4;
    // The last header has no line break after it: find then gives npos, the length becomes huge,
    // and substr stops at the end of the head.
    return answer.head.substr(start, answer.head.find("\r\n", start) - start);
}

std::string binaryBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // The i / 7 term keeps the pattern from repeating every 256 bytes: index 0 gives 0, index
        // 256 gives 36. A lost or repeated block is thus likely to show.
        bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    }
    return bytes;
}

const fs::path& outsideFolder() {
    static const test::TempDir outside;
    return outside.path();
}

// The update folder is made before the server starts, with everything the cases need.
fs::path makeUpdateFolder() {
    // Static, because every test of the fixture calls this again: the folder is made once per
    // process, and the check for the manifest skips the filling, where create_symlink would throw
    // on a name that exists.
    static const test::TempDir folder;
    const fs::path& root = folder.path();
    if (!fs::exists(root / "version.manifest")) {
        folder.write("version.manifest", R"({"version":"1.0.1"})");
        // 3145745 bytes, an odd size, so the last piece of a block-wise transfer is a partial one.
        // The space in the name makes the request use %20.
        folder.write("assets/pack 1.zip", binaryBytes(3 * 1024 * 1024 + 17));
        folder.write("assets/pics/a.png", binaryBytes(1000));
        folder.write(".hidden", "hidden");
        folder.write("empty.bin", "");
        std::ofstream(outsideFolder() / "secret.txt") << "secret";
        fs::create_symlink(outsideFolder() / "secret.txt", root / "link_out.txt");
        fs::create_symlink(outsideFolder(), root / "dir_out");
        // The target is itself a file that is served, so a refusal can only come from this being a
        // link.
        fs::create_symlink(root / "version.manifest", root / "link_in.manifest");
        ::mkfifo((root / "pipe").c_str(), 0600);
    }
    return root;
}

class UpdateFolderTest : public ServerTest {
  protected:
    // The folder is filled while the base class's argument is evaluated, so the files exist before
    // ServerTest receives the flag.
    UpdateFolderTest() : ServerTest({"--update-dir", makeUpdateFolder().string()}) {}
    RawAnswer get(const std::string& target, const std::string& method = "GET") {
        return exchange(server.port(), method, target);
    }
};

TEST_F(UpdateFolderTest, FilesComeWholeWithTheirExactLength) {
    struct Case {
        const char* target;
        std::string bytes;
        const char* type;
    };
    // Besides plain files these cover a decoded %20, a query that must not become part of the file
    // name, and an empty file. The .png expects the general binary type.
    const Case cases[] = {
        {"/update/version.manifest", R"({"version":"1.0.1"})", "application/json"},
        {"/update/assets/pack%201.zip", binaryBytes(3 * 1024 * 1024 + 17), "application/zip"},
        {"/update/assets/pics/a.png?cache=1", binaryBytes(1000), "application/octet-stream"},
        {"/update/empty.bin", "", "application/octet-stream"},
    };
    for (const Case& c : cases) {
        const RawAnswer answer = get(c.target);
        EXPECT_EQ(answer.status, 200) << c.target << answer.head;
        // The empty file must announce "0"; a missing header reads as an empty string and fails
        // here.
        EXPECT_EQ(headerOf(answer, "Content-Length"), std::to_string(c.bytes.size())) << c.target;
        EXPECT_EQ(headerOf(answer, "Content-Type"), c.type) << c.target;
        // Compared inside EXPECT_TRUE so that a failure prints the size, not megabytes of binary
        // data.
        EXPECT_TRUE(answer.body == c.bytes) << c.target << ": " << answer.body.size() << " bytes";
    }
    // Through the ordinary client too, on one kept-alive connection after a game request.
    EXPECT_EQ(server.call("/update/version.manifest", false).body["version"], "1.0.1");
    EXPECT_TRUE(succeeded(guest()));
}

TEST_F(UpdateFolderTest, NothingOutsideTheFolderNorAnythingButARegularFile) {
    struct Case {
        const char* target;
        int status;
    };
    // 400 is for a path refused by its spelling: dot segments, an encoded slash or null byte, a
    // leading dot, an empty segment. 404 is for a well-formed path that leads to no servable file.
    // So "/update/assets/", with its empty last segment, gives 400, and "/update/assets" gives
    // 404.
    const Case cases[] = {
        {"/update/../secret.txt", 400},
        {"/update/assets/../../version.manifest", 400},
        {"/update/%2e%2e/secret.txt", 400},
        {"/update/assets%2F..%2F..%2Fsecret.txt", 400},
        {"/update/.hidden", 400},
        {"/update/assets//pics/a.png", 400},
        {"/update/version.manifest%00.png", 400},
        {"/update/", 400},
        {"/update/assets", 404},  // a folder: never listed
        {"/update/assets/", 400},
        {"/update/link_out.txt", 404},
        {"/update/dir_out/secret.txt", 404},
        {"/update/link_in.manifest", 404},  // links are not followed, even inside
        {"/update/pipe", 404},
        {"/update/missing.zip", 404},
        {"/updatex/version.manifest", 404},
    };
    for (const Case& c : cases) {
        const RawAnswer answer = get(c.target);
        EXPECT_EQ(answer.status, c.status) << c.target;
        // Some targets contain this word themselves, so an error body that echoes the path fails
        // here too.
        EXPECT_EQ(answer.body.find("secret"), std::string::npos) << c.target;
    }
    // Opening a pipe that has no writer can block; this request shows that none of the cases above
    // left the server stuck.
    EXPECT_EQ(get("/update/version.manifest").status, 200) << "still serving";
}

TEST_F(UpdateFolderTest, OnlyGetIsServed) {
    for (const char* method : {"POST", "PUT", "DELETE", "HEAD"}) {
        const RawAnswer answer = get("/update/version.manifest", method);
        EXPECT_EQ(answer.status, 405) << method;
        EXPECT_EQ(headerOf(answer, "Allow"), "GET") << method;
    }
}

TEST(UpdateFolderOffTest, NoFolderNoUpdateRoute) {
    ServerProcess server;
    ASSERT_TRUE(server.start()) << server.log();
    EXPECT_EQ(exchange(server.port(), "GET", "/update/version.manifest").status, 404);
}

TEST(UpdateFolderOffTest, AFolderThatCannotBeOpenedStopsTheServerWithAMessage) {
    const test::TempDir data;
    std::string output;
    // The database gets a valid folder, and the message is checked along with the status, so an
    // exit for some other reason does not pass.
    const int status = runToExit({"--port", "0", "--database", (data.path() / "db").string(),
                                  "--update-dir", "/nonexistent/quibo-updates"},
                                 output);
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find("cannot open the update folder"), std::string::npos) << output;
}

}  // namespace
}  // namespace quibo::server::testing
