// The asset manifest the game ships and the update folders beside the build: the manifest
// lists every baked file as it is, the current folder offers nothing new, and the sample is a
// newer version the engine's updater installs, changing exactly one text and one picture.

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "bake_fixture.hpp"
#include "http_test_server.hpp"
#include "kite/base/main_thread.hpp"
#include "kite/files/files.hpp"
#include "kite/net/asset_manifest.hpp"
#include "kite/net/asset_updater.hpp"
#include "kite/net/sha256.hpp"
#include "main_thread_pump.hpp"

namespace quibo::baker::testing {
namespace {

// Bakes a small asset tree with update settings and checks the manifests it produces, then runs
// the engine's updater against them. The fixture starts a local HTTP server first and bakes its
// address into the manifests, so the update test can serve the sample folder from the place the
// shipped manifest points to. The shipped manifest, the current update folder and the sample
// folder all come from that one bake. The last two tests use the plain fixture instead, since they
// set up faulty input and then bake themselves.
constexpr const char* kShipped = "manifest/project.manifest";

// Parses a manifest and reports a failure with the parser's message. On failure it returns an
// empty manifest, so the caller carries on and its own checks fail too instead of reading a
// missing value.
kite::AssetManifest manifestAt(const fs::path& file) {
    std::string error;
    auto manifest = kite::AssetManifest::parse(readText(file), &error);
    EXPECT_TRUE(manifest) << file << ": " << error;
    return manifest.value_or(kite::AssetManifest{});
}

class UpdateManifestBake : public BakeFixture {
  protected:
    // The settings must be complete before bakeNow(), as the manifests are written during the
    // bake. A failed bake stops the test here, before any manifest is read.
    void SetUp() override {
        settings_.assetVersion = "2.3.4";
        settings_.updateUrl = updates_.url("/update/");
        settings_.updateDir = temp_.path() / "update";
        settings_.updateSampleDir = temp_.path() / "update_sample";
        const BakeResult result = bakeNow();
        ASSERT_TRUE(result.ok()) << result.errors.front().text();
    }

    // A member, so the server is already running when SetUp asks for its address and stays up
    // until the test is over.
    quibo::test::HttpTestServer updates_;
};

TEST_F(UpdateManifestBake, TheShippedManifestListsEveryBakedFileAsItIs) {
    const kite::AssetManifest shipped = manifestAt(output(kShipped));
    EXPECT_EQ(shipped.version, "2.3.4");
    EXPECT_EQ(shipped.remoteManifestUrl, updates_.url("/update/project.manifest"));
    EXPECT_EQ(shipped.remoteVersionUrl, updates_.url("/update/version.manifest"));
    EXPECT_EQ(shipped.packageUrl, updates_.url("/update/assets/"));
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(settings_.outputDir)) {
        const std::string name =
            entry.path().lexically_relative(settings_.outputDir).generic_string();
        // The shipped manifest cannot list its own hash, and the file named by kManifestName is
        // left out of the comparison as well. Directories are skipped because only files have
        // entries.
        if (!entry.is_regular_file() || name == kShipped || name == kManifestName) {
            continue;
        }
        ++files;
        const auto found = shipped.assets.find(name);
        // Must be an ASSERT, because the lines below dereference the iterator.
        ASSERT_NE(found, shipped.assets.end()) << name;
        EXPECT_EQ(found->second.size, fs::file_size(entry.path())) << name;
        EXPECT_EQ(found->second.sha256, kite::sha256HexOfFile(entry.path())) << name;
        EXPECT_FALSE(found->second.compressed) << name;
    }
    // The loop proves that each counted file has an entry; equal totals then prove that no entry
    // is left without a file.
    EXPECT_EQ(shipped.assets.size(), files);

    // The folder of this version serves the same manifest: nothing to download.
    EXPECT_EQ(readText(temp_.path() / "update/project.manifest"), readText(output(kShipped)));
    EXPECT_EQ(manifestAt(temp_.path() / "update/version.manifest").version, "2.3.4");
    // With nothing new to offer, the current version's folder has no assets directory at all.
    EXPECT_FALSE(fs::exists(temp_.path() / "update/assets"));
}

TEST_F(UpdateManifestBake, TheSampleIsANewerVersionChangingOneTextAndOnePicture) {
    const kite::AssetManifest shipped = manifestAt(output(kShipped));
    const fs::path folder = temp_.path() / "update_sample";
    const kite::AssetManifest sample = manifestAt(folder / "project.manifest");
    EXPECT_GT(kite::compareVersions(sample.version, shipped.version), 0);
    EXPECT_EQ(manifestAt(folder / "version.manifest").version, sample.version);
    EXPECT_EQ(sample.remoteManifestUrl, shipped.remoteManifestUrl);

    std::set<std::string> changed;
    for (const auto& [id, asset] : sample.assets) {
        // Together with the equal sizes checked after the loop, this shows that both manifests
        // name the same files. It also has to come before at(), which throws on an unknown id.
        ASSERT_TRUE(shipped.assets.contains(id)) << id;
        if (shipped.assets.at(id).sha256 != asset.sha256) {
            changed.insert(id);
            EXPECT_EQ(kite::sha256HexOfFile(folder / "assets" / id), asset.sha256) << id;
        }
    }
    EXPECT_EQ(sample.assets.size(), shipped.assets.size());
    // Three files for one text and one picture: the text changes in both language files.
    const std::set<std::string> expected{"data/localization/en.plist", "data/localization/kr.plist",
                                         "images/ui/popup_panel.png"};
    EXPECT_EQ(changed, expected);
    // Looks from the folder's side as well, so an unchanged file copied into the sample by mistake
    // is found even though its hash matches.
    for (const auto& entry : fs::recursive_directory_iterator(folder / "assets")) {
        if (entry.is_regular_file()) {
            EXPECT_TRUE(expected.contains(
                entry.path().lexically_relative(folder / "assets").generic_string()))
                << entry.path() << " is not part of the change";
        }
    }
}

// The engine's updater, on the baked tree, takes the sample from a server and then reads the
// new text and picture in place of the shipped ones; everything else stays the shipped file.
TEST_F(UpdateManifestBake, TheUpdaterInstallsTheSample) {
    updates_.serveFolder("/update", temp_.path() / "update_sample");
    const fs::path storage = temp_.path() / "storage";
    kite::Files& files = kite::Files::instance();
    // The queue and Files are shared by the whole process, so work left over from an earlier test
    // is dropped before this one pumps the queue.
    kite::MainThreadQueue::instance().clear();
    files.setAssetRoot(settings_.outputDir);
    files.setSearchPaths({storage});
    // Read before the update, because afterwards the same path gives the installed copy from
    // storage.
    const std::string shippedText = files.readText("data/localization/en.plist").value_or("");

    bool finished = false;
    std::string failure;
    {
        kite::AssetUpdater updater(kShipped, storage);
        updater.setListener([&](const kite::UpdateEvent& event) {
            finished = finished || event.code == kite::UpdateCode::UpdateFinished;
            if (event.code == kite::UpdateCode::UpdateFailed ||
                event.code == kite::UpdateCode::ManifestDownloadFailed ||
                event.code == kite::UpdateCode::ManifestParseFailed) {
                failure = event.message;
            }
        });
        updater.update();
        // Waits for success or a failure message, for at most 30 seconds, so a stalled update
        // cannot hang the test.
        quibo::test::pumpMainThreadUntil([&] { return finished || !failure.empty(); },
                                         std::chrono::seconds(30));
    }
    ASSERT_TRUE(finished) << failure;
    const std::string updatedText = files.readText("data/localization/en.plist").value_or("");
    EXPECT_NE(updatedText.find("New game v2"), std::string::npos);
    EXPECT_EQ(shippedText.find("New game v2"), std::string::npos);
    EXPECT_EQ(
        kite::sha256Hex(std::string_view(files.readText("images/ui/popup_panel.png").value_or(""))),
        kite::sha256HexOfFile(temp_.path() / "update_sample/assets/images/ui/popup_panel.png"));
    // Compared as optionals, so a file that cannot be read fails instead of passing as empty text.
    // The request count below adds that this unchanged file was never downloaded.
    EXPECT_EQ(files.readText("data/stage_data.data"),
              std::optional(readText(output("data/stage_data.data"))));
    EXPECT_EQ(updates_.countRequests("/update/assets/data/stage_data.data"), 0U);
    // Takes this test's temporary storage out of the shared search paths, so later tests do not
    // look there.
    files.setSearchPaths({});
}

TEST_F(BakeFixture, BadUpdateSettingsStopTheBakeAtOnce) {
    struct Case {
        const char* version;
        const char* url;
        const char* message;
    };
    // Each row breaks one setting and keeps the other valid: two bad versions, then an address
    // without the final slash, one with another scheme and one with a space in it.
    const Case cases[] = {
        {"1.x", "http://127.0.0.1:8080/update/", "asset version '1.x'"},
        {"", "http://127.0.0.1:8080/update/", "asset version ''"},
        {"1.0", "http://127.0.0.1:8080/update", "ending in '/'"},
        {"1.0", "ftp://127.0.0.1/update/", "http:// or https://"},
        {"1.0", "http://127.0.0.1/up date/", "http:// or https://"},
    };
    for (const Case& c : cases) {
        settings_.assetVersion = c.version;
        settings_.updateUrl = c.url;
        const BakeResult result = bakeNow();
        EXPECT_NE(onlyError(result).find(c.message), std::string::npos)
            << c.version << " " << c.url << ": " << onlyError(result);
        // The cases share one output directory, so a single case that bakes something would show
        // up here.
        EXPECT_FALSE(fs::exists(settings_.outputDir)) << "nothing baked";
    }
}

TEST_F(BakeFixture, ASampleNamingAPictureThatIsNotBakedIsAFaultOfItsSource) {
    settings_.updateSampleDir = temp_.path() / "update_sample";
    std::string sample = readText(content() / "update/sample.json");
    // Both names are 25 characters long, so the replacement leaves the JSON around it intact. If
    // the sample stops naming this picture, find() returns npos and replace() throws.
    sample.replace(sample.find("images/ui/popup_panel.png"), 25, "images/ui/no_such_one.png");
    writeText(content() / "update/sample.json", sample);
    const BakeResult result = bakeNow();
    EXPECT_NE(onlyError(result).find("content/update/sample.json"), std::string::npos)
        << onlyError(result);
    EXPECT_NE(onlyError(result).find("images/ui/no_such_one.png"), std::string::npos);
    // A faulty sample must not leave a manifest behind that could be served as an update.
    EXPECT_FALSE(fs::exists(temp_.path() / "update_sample/project.manifest"));
}

}  // namespace
}  // namespace quibo::baker::testing
