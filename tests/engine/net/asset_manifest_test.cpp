/*
 * Checks the pieces an asset update rests on: ordering of versions, file names that may be
 * written, reading and writing of manifests, and the digest that identifies a file. The functions
 * are called directly with text, with no server or folder involved. The manifest tests take a real
 * digest from the hash function, while the last test compares that function with fixed values.
 */
#include "kite/net/asset_manifest.hpp"

#include <gtest/gtest.h>

#include "kite/net/sha256.hpp"

namespace {

TEST(CompareVersions, OrdersDottedNumbersNumerically) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"1.0.10", "1.0.9", 1}, {"1.0", "1.0.0", 0},    {"2", "1.9.9", 1},  {"1.2.3", "1.2.3", 0},
        {"0.9", "0.10", -1},    {"1.0.0", "1.0.1", -1}, {"1.a", "1.b", -1}, {"", "0", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kite::compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign exactly, which also ties the result to -1, 0
        // or 1.
        EXPECT_EQ(kite::compareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

TEST(SafeRelativePath, RejectsNamesThatLeaveTheFolder) {
    for (const char* bad :
         {"", "/etc/passwd", "../evil", "a/../../evil", "a\\..\\b", "C:/x", "."}) {
        EXPECT_FALSE(kite::safeRelativePath(bad)) << bad;
    }
    // Accepted names come back normalised, here without the "./" step. The fallback turns a
    // rejection into a plain mismatch instead of reading an empty optional.
    EXPECT_EQ(kite::safeRelativePath("pics/./a.png").value_or(""), "pics/a.png");
    EXPECT_EQ(kite::safeRelativePath("a/b/c.txt").value_or(""), "a/b/c.txt");
}

// A well-formed digest for three bytes, which is why the manifests below give the size as 3.
const std::string kSha = kite::sha256Hex(std::string_view("abc"));

TEST(AssetManifest, ParsesAndWritesBackTheSameManifest) {
    const std::string text = R"({"version":"1.0.3","remoteManifestUrl":"http://h/p.manifest",
        "packageUrl":"http://h/assets/",
        "assets":{"pics/a.png":{"size":3,"sha256":")" +
                             kSha + R"("},"pack1":{"size":3,"sha256":")" + kSha +
                             R"(","compressed":true}}})";
    std::string error;
    const auto manifest = kite::AssetManifest::parse(text, &error);
    ASSERT_TRUE(manifest) << error;
    EXPECT_EQ(manifest->version, "1.0.3");
    // An address left out of the manifest reads as empty and is no error. The compressed flag
    // likewise reads as false when absent.
    EXPECT_EQ(manifest->remoteVersionUrl, "");
    ASSERT_EQ(manifest->assets.size(), 2U);
    EXPECT_FALSE(manifest->assets.at("pics/a.png").compressed);
    EXPECT_TRUE(manifest->assets.at("pack1").compressed);

    // Writing and reading again must keep the fields. The error pointer is optional and is left
    // out here.
    const auto again = kite::AssetManifest::parse(manifest->toJson());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->packageUrl, manifest->packageUrl);
    EXPECT_EQ(again->assets.at("pics/a.png").sha256, kSha);
}

TEST(AssetManifest, RejectsBadInputWithAReason) {
    // Valid size and digest fields, so the entries named ../up and /abs can fail only because of
    // their names.
    const std::string good = R"("size":3,"sha256":")" + kSha + R"(")";
    const std::string cases[] = {
        "{not json",
        "[1,2]",
        R"({"assets":{}})",
        R"({"version":"1","assets":[]})",
        R"({"version":"1","assets":{"../up":{)" + good + "}}}",
        R"({"version":"1","assets":{"/abs":{)" + good + "}}}",
        R"({"version":"1","assets":{"a":{"size":3,"sha256":"xyz"}}})",
        R"({"version":"1","assets":{"a":{"size":-3,"sha256":")" + kSha + R"("}}})",
    };
    for (const auto& text : cases) {
        std::string error;
        EXPECT_FALSE(kite::AssetManifest::parse(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(Sha256, MatchesKnownDigests) {
    // Digests elsewhere in these tests come from this same function and would agree with it even
    // if it were wrong, so fixed values are needed here.
    EXPECT_EQ(kite::sha256Hex(std::string_view("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(kite::sha256Hex(std::string_view("")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // A file that cannot be read gives no digest at all, which keeps it apart from an empty file.
    EXPECT_FALSE(kite::sha256HexOfFile("/nonexistent/kite/file"));
}

}  // namespace
