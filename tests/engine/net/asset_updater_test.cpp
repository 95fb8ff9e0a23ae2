#include "kite/net/asset_updater.hpp"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "http_test_server.hpp"
#include "kite/base/main_thread.hpp"
#include "kite/files/files.hpp"
#include "kite/net/sha256.hpp"
#include "main_thread_pump.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kite::UpdateCode;
using kite::UpdateEvent;
using quibo::test::HttpReply;
using quibo::test::HttpTestServer;

constexpr const char* kManifestName = "project.manifest";

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A zip built in memory with libzip: entry name -> content.
std::string makeZip(const fs::path& where,
                    const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(where.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& [name, content] : entries) {
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        EXPECT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    EXPECT_EQ(zip_close(archive), 0);
    const std::string bytes = readFile(where);
    fs::remove(where);
    return bytes;
}

struct Asset {
    std::string bytes;
    bool compressed = false;
};

class AssetUpdaterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("kite_updater_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "shipped");
        fs::create_directories(root_ / "remote");
        storage_ = root_ / "storage";
        kite::MainThreadQueue::instance().clear();
        kite::Files::instance().setAssetRoot(root_ / "shipped");
        kite::Files::instance().setSearchPaths({storage_});
        server_.serveFolder("/remote", root_ / "remote");
    }
    void TearDown() override {
        updater_.reset();
        kite::Files::instance().setSearchPaths({});
        fs::remove_all(root_);
    }

    std::string manifest(const std::string& version, const std::map<std::string, Asset>& assets,
                         bool withVersionFile = false) const {
        nlohmann::json root = {{"version", version},
                               {"remoteManifestUrl", server_.url("/remote/project.manifest")},
                               {"packageUrl", server_.url("/remote/assets/")},
                               {"assets", nlohmann::json::object()}};
        if (withVersionFile) {
            root["remoteVersionUrl"] = server_.url("/remote/version.manifest");
        }
        for (const auto& [id, asset] : assets) {
            root["assets"][id] = {{"size", asset.bytes.size()},
                                  {"sha256", kite::sha256Hex(std::string_view(asset.bytes))},
                                  {"compressed", asset.compressed}};
        }
        return root.dump();
    }

    // The shipped side: manifest plus the asset files it lists.
    void ship(const std::string& version, const std::map<std::string, Asset>& assets,
              bool withVersionFile = false) {
        writeFile(root_ / "shipped" / kManifestName, manifest(version, assets, withVersionFile));
        for (const auto& [id, asset] : assets) {
            writeFile(root_ / "shipped" / id, asset.bytes);
        }
    }

    // The server side: manifest, version file and asset files.
    void publish(const std::string& version, const std::map<std::string, Asset>& assets) {
        writeFile(root_ / "remote" / kManifestName, manifest(version, assets));
        writeFile(root_ / "remote/version.manifest", R"({"version":")" + version + R"("})");
        for (const auto& [id, asset] : assets) {
            writeFile(root_ / "remote/assets" / id, asset.bytes);
        }
    }

    kite::AssetUpdater& updater() {
        if (!updater_) {
            updater_ = std::make_unique<kite::AssetUpdater>(kManifestName, storage_);
            updater_->setListener([this](const UpdateEvent& e) { events_.push_back(e); });
        }
        return *updater_;
    }

    // Drains until one of the codes arrives after the events seen so far; returns it.
    UpdateCode waitFor(std::initializer_list<UpdateCode> codes) {
        const std::size_t from = seen_;
        std::optional<UpdateCode> hit;
        quibo::test::pumpMainThreadUntil([&] {
            for (std::size_t i = from; i < events_.size() && !hit; ++i) {
                if (std::find(codes.begin(), codes.end(), events_[i].code) != codes.end()) {
                    hit = events_[i].code;
                    seen_ = i + 1;
                }
            }
            return hit.has_value();
        });
        EXPECT_TRUE(hit) << "no awaited event; last code "
                         << (events_.empty() ? -1 : static_cast<int>(events_.back().code));
        return hit.value_or(UpdateCode::Progress);
    }

    std::vector<UpdateEvent> eventsWith(UpdateCode code) const {
        std::vector<UpdateEvent> out;
        std::copy_if(events_.begin(), events_.end(), std::back_inserter(out),
                     [code](const UpdateEvent& e) { return e.code == code; });
        return out;
    }

    std::vector<std::string> idsWith(UpdateCode code) const {
        std::vector<std::string> ids;
        for (const auto& e : eventsWith(code)) {
            ids.push_back(e.assetId);
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    HttpTestServer server_;
    fs::path root_;
    fs::path storage_;
    std::unique_ptr<kite::AssetUpdater> updater_;
    std::vector<UpdateEvent> events_;
    std::size_t seen_ = 0;
};

const std::map<std::string, Asset> kOld = {
    {"pics/a.png", {"old picture"}},
    {"data/b.json", {R"({"levels":1})"}},
};
const std::map<std::string, Asset> kNew = {
    {"pics/a.png", {std::string(200'000, 'N')}},
    {"data/b.json", {R"({"levels":1})"}},
    {"audio/c.ogg", {"brand new sound"}},
    {"pics/big hero.png", {"needs escaping in the URL"}},
};

TEST_F(AssetUpdaterTest, SameVersionIsUpToDate) {
    for (const bool withVersionFile : {false, true}) {
        SCOPED_TRACE(withVersionFile ? "with version file" : "manifest only");
        ship("1.0.3", kOld, withVersionFile);
        publish("1.0.3", kOld);
        server_.clearRequests();
        updater().checkUpdate();
        EXPECT_EQ(waitFor({UpdateCode::AlreadyUpToDate, UpdateCode::NewVersionFound}),
                  UpdateCode::AlreadyUpToDate);
        // The version file spares the manifest download.
        EXPECT_EQ(server_.countRequests("/remote/project.manifest"), withVersionFile ? 0U : 1U);
    }
}

TEST_F(AssetUpdaterTest, NewerVersionDownloadsWhatChangedAndPersists) {
    ship("1.0.9", kOld, true);
    publish("1.0.10", kNew);  // numeric order, not text order
    updater().checkUpdate();
    ASSERT_EQ(waitFor({UpdateCode::NewVersionFound, UpdateCode::AlreadyUpToDate}),
              UpdateCode::NewVersionFound);
    EXPECT_EQ(updater().remoteVersion(), "1.0.10");

    updater().update();
    ASSERT_EQ(waitFor({UpdateCode::UpdateFinished, UpdateCode::UpdateFailed}),
              UpdateCode::UpdateFinished);

    EXPECT_EQ(idsWith(UpdateCode::AssetUpdated),
              (std::vector<std::string>{"audio/c.ogg", "pics/a.png", "pics/big hero.png"}));
    EXPECT_EQ(server_.countRequests("/remote/assets/data/b.json"), 0U);
    EXPECT_TRUE(eventsWith(UpdateCode::AssetFailed).empty());
    EXPECT_EQ(readFile(storage_ / "pics/a.png"), kNew.at("pics/a.png").bytes);
    EXPECT_EQ(readFile(storage_ / "audio/c.ogg"), kNew.at("audio/c.ogg").bytes);
    EXPECT_EQ(readFile(storage_ / "pics/big hero.png"), kNew.at("pics/big hero.png").bytes);
    EXPECT_FALSE(fs::exists(storage_ / "data/b.json"));
    EXPECT_FALSE(fs::exists(storage_ / ".kite-download"));

    const auto progress = eventsWith(UpdateCode::Progress);
    std::vector<float> assetPercents;
    for (const auto& e : progress) {
        if (e.assetId != UpdateEvent::kVersionFileId && e.assetId != UpdateEvent::kManifestFileId) {
            assetPercents.push_back(e.percent);
        }
    }
    ASSERT_GE(assetPercents.size(), 3U);  // the big file reports along the way
    EXPECT_TRUE(std::is_sorted(assetPercents.begin(), assetPercents.end()));
    EXPECT_FLOAT_EQ(assetPercents.back(), 100.0F);
    EXPECT_FLOAT_EQ(progress.back().percentByFile, 100.0F);
    EXPECT_EQ(updater().localVersion(), "1.0.10");

    // The next start finds the stored manifest first and has nothing to do.
    updater_.reset();
    updater().checkUpdate();
    EXPECT_EQ(waitFor({UpdateCode::AlreadyUpToDate, UpdateCode::NewVersionFound}),
              UpdateCode::AlreadyUpToDate);
}

TEST_F(AssetUpdaterTest, NewerShippedBuildDropsStaleStoredAssets) {
    ship("2.0", kNew);
    publish("2.0", kNew);
    // What an update to 1.5 left behind before the app itself was upgraded.
    writeFile(storage_ / kManifestName, manifest("1.5", kOld));
    writeFile(storage_ / "pics/a.png", kOld.at("pics/a.png").bytes);
    writeFile(storage_ / "keep.txt", "not ours");

    updater().checkUpdate();
    EXPECT_EQ(waitFor({UpdateCode::AlreadyUpToDate, UpdateCode::NewVersionFound}),
              UpdateCode::AlreadyUpToDate);
    EXPECT_EQ(updater().localVersion(), "2.0");
    EXPECT_FALSE(fs::exists(storage_ / "pics/a.png"));
    EXPECT_FALSE(fs::exists(storage_ / kManifestName));
    EXPECT_TRUE(fs::exists(storage_ / "keep.txt"));
    EXPECT_EQ(kite::Files::instance().readText("pics/a.png").value_or(""),
              kNew.at("pics/a.png").bytes);
}

TEST_F(AssetUpdaterTest, UpdateWithoutCheckChecksFirst) {
    ship("1.0", kOld);
    publish("1.1", kNew);
    updater().update();
    ASSERT_EQ(waitFor({UpdateCode::UpdateFinished, UpdateCode::UpdateFailed,
                       UpdateCode::AlreadyUpToDate}),
              UpdateCode::UpdateFinished);
    EXPECT_EQ(eventsWith(UpdateCode::NewVersionFound).size(), 1U);
    EXPECT_EQ(readFile(storage_ / "audio/c.ogg"), kNew.at("audio/c.ogg").bytes);
}

TEST_F(AssetUpdaterTest, CorruptedAssetFailsUntilTheServerIsFixed) {
    ship("1.0", kOld);
    publish("2.0", kNew);
    const std::string good = kNew.at("audio/c.ogg").bytes;
    struct Corruption {
        std::string bytes;
        const char* message;
    };
    const Corruption corruptions[] = {
        {"X" + good.substr(1), "sha256 mismatch"},  // same size: only the digest can tell
        {good.substr(0, good.size() - 1), "size mismatch"},
    };
    for (const auto& c : corruptions) {
        SCOPED_TRACE(c.message);
        writeFile(root_ / "remote/assets/audio/c.ogg", c.bytes);
        events_.clear();
        seen_ = 0;
        updater().update();
        ASSERT_EQ(waitFor({UpdateCode::UpdateFinished, UpdateCode::UpdateFailed}),
                  UpdateCode::UpdateFailed);
        const auto failed = eventsWith(UpdateCode::AssetFailed);
        ASSERT_EQ(failed.size(), 1U);
        EXPECT_EQ(failed[0].assetId, "audio/c.ogg");
        EXPECT_EQ(failed[0].message, c.message);
        EXPECT_EQ(updater().failedAssets(), (std::vector<std::string>{"audio/c.ogg"}));
        EXPECT_FALSE(fs::exists(storage_ / "audio/c.ogg"));
        EXPECT_FALSE(fs::exists(storage_ / kManifestName));  // still the old version
        EXPECT_EQ(updater().localVersion(), "1.0");
    }

    writeFile(root_ / "remote/assets/audio/c.ogg", good);
    server_.clearRequests();
    events_.clear();
    seen_ = 0;
    updater().downloadFailedAssets();
    ASSERT_EQ(waitFor({UpdateCode::UpdateFinished, UpdateCode::UpdateFailed}),
              UpdateCode::UpdateFinished);
    EXPECT_EQ(idsWith(UpdateCode::AssetUpdated), (std::vector<std::string>{"audio/c.ogg"}));
    EXPECT_EQ(server_.countRequests("/remote/assets/pics/a.png"), 0U);
    EXPECT_EQ(readFile(storage_ / "audio/c.ogg"), good);
    EXPECT_TRUE(fs::exists(storage_ / kManifestName));
    EXPECT_TRUE(updater().failedAssets().empty());
}

TEST_F(AssetUpdaterTest, ARestartedUpdateKeepsVerifiedFilesAndRefetchesBadOnes) {
    ship("1.0", kOld);
    publish("2.0", kNew);
    writeFile(storage_ / "pics/a.png", kNew.at("pics/a.png").bytes);  // left by a crashed run
    writeFile(storage_ / "audio/c.ogg", "torn");
    updater().update();
    ASSERT_EQ(waitFor({UpdateCode::UpdateFinished, UpdateCode::UpdateFailed}),
              UpdateCode::UpdateFinished);
    EXPECT_EQ(server_.countRequests("/remote/assets/pics/a.png"), 0U);
    EXPECT_EQ(server_.countRequests("/remote/assets/audio/c.ogg"), 1U);
    EXPECT_EQ(readFile(storage_ / "audio/c.ogg"), kNew.at("audio/c.ogg").bytes);
}

TEST_F(AssetUpdaterTest, ManifestProblemsReportTheirCode) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        UpdateCode code;
    };
    const std::vector<Case> cases = {
        {"missing local manifest", [] {}, UpdateCode::NoLocalManifest},
        {"unparsable local manifest",
         [this] { writeFile(root_ / "shipped" / kManifestName, "{oops"); },
         UpdateCode::NoLocalManifest},
        {"remote manifest unreachable", [this] { ship("1.0", kOld); },  // nothing published: 404
         UpdateCode::ManifestDownloadFailed},
        {"remote manifest unparsable",
         [this] {
             ship("1.0", kOld);
             writeFile(root_ / "remote" / kManifestName, "<html>not json</html>");
         },
         UpdateCode::ManifestParseFailed},
        {"remote asset id escapes",
         [this] {
             ship("1.0", kOld);
             writeFile(root_ / "remote" / kManifestName,
                       manifest("2.0", {{"../escape.txt", {"x"}}}));
         },
         UpdateCode::ManifestParseFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(root_ / "shipped" / kManifestName);
        fs::remove(root_ / "remote" / kManifestName);
        c.arrange();
        updater().update();
        EXPECT_EQ(waitFor({UpdateCode::NoLocalManifest, UpdateCode::ManifestDownloadFailed,
                           UpdateCode::ManifestParseFailed, UpdateCode::NewVersionFound,
                           UpdateCode::AlreadyUpToDate}),
                  c.code);
    }
    EXPECT_TRUE(eventsWith(UpdateCode::AssetUpdated).empty());
    EXPECT_FALSE(fs::exists(root_ / "escape.txt"));
}

TEST_F(AssetUpdaterTest, RemoteServerDownGivesDownloadFailed) {
    auto gone = std::make_unique<HttpTestServer>();
    const std::string deadUrl = gone->url("/project.manifest");
    gone->stop();
    writeFile(root_ / "shipped" / kManifestName,
              R"({"version":"1.0","remoteManifestUrl":")" + deadUrl + R"(","assets":{}})");
    updater().checkUpdate();
    EXPECT_EQ(waitFor({UpdateCode::ManifestDownloadFailed, UpdateCode::ManifestParseFailed}),
              UpdateCode::ManifestDownloadFailed);
    EXPECT_EQ(events_.back().assetId, UpdateEvent::kManifestFileId);
    EXPECT_FALSE(events_.back().message.empty());
}

TEST_F(AssetUpdaterTest, ZipPackageIsUnpackedIntoStorage) {
    const std::string zip = makeZip(
        root_ / "p.zip", {{"pack/x.txt", "ex"}, {"pack/sub/", ""}, {"pack/sub/y.txt", "why"}});
    ship("1.0", {});
    publish("1.1", {{"pack1", {zip, true}}});
    updater().update();
    ASSERT_EQ(waitFor({UpdateCode::UpdateFinished, UpdateCode::UpdateFailed}),
              UpdateCode::UpdateFinished);
    EXPECT_EQ(readFile(storage_ / "pack/x.txt"), "ex");
    EXPECT_EQ(readFile(storage_ / "pack/sub/y.txt"), "why");
    EXPECT_FALSE(fs::exists(storage_ / "pack1"));
}

TEST_F(AssetUpdaterTest, ZipEntriesThatEscapeAreRejectedAndNothingIsWritten) {
    const char* evilNames[] = {"../evil.txt", "inner/../../evil.txt", "/tmp/kite_evil_abs.txt"};
    for (const char* evil : evilNames) {
        SCOPED_TRACE(evil);
        fs::remove_all(storage_);
        events_.clear();
        seen_ = 0;
        updater_.reset();
        const std::string zip = makeZip(root_ / "e.zip", {{"fine.txt", "ok"}, {evil, "pwned"}});
        ship("1.0", {});
        publish("1.1", {{"pack", {zip, true}}});
        updater().update();
        ASSERT_EQ(waitFor({UpdateCode::UnpackFailed, UpdateCode::UpdateFinished}),
                  UpdateCode::UnpackFailed);
        EXPECT_EQ(events_[seen_ - 1].assetId, "pack");
        EXPECT_NE(events_[seen_ - 1].message.find("leave"), std::string::npos);
        EXPECT_EQ(waitFor({UpdateCode::UpdateFailed, UpdateCode::UpdateFinished}),
                  UpdateCode::UpdateFailed);
        EXPECT_FALSE(fs::exists(root_ / "evil.txt"));
        EXPECT_FALSE(fs::exists("/tmp/kite_evil_abs.txt"));
        EXPECT_FALSE(fs::exists(storage_ / "fine.txt"));
    }
}

TEST_F(AssetUpdaterTest, DestroyingDuringWorkStopsEvents) {
    ship("1.0", kOld);
    publish("2.0", kNew);
    server_.route("GET", "/remote/assets/pics/a.png", HttpReply{200, "late", {}, 5s});
    updater().update();
    waitFor({UpdateCode::AssetUpdated});  // c.ogg is in; a.png hangs
    updater_.reset();
    const std::size_t count = events_.size();
    quibo::test::pumpMainThreadFor(300ms);
    EXPECT_EQ(events_.size(), count);
    EXPECT_FALSE(fs::exists(storage_ / kManifestName));
}

}  // namespace
