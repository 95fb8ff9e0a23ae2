/*
 * Builds both ends of an update in a temporary folder and records what the updater reports. A test
 * fills the shipped and remote trees with ship() and publish(), starts work on updater(), then
 * calls waitFor() to pump the main thread until an event of interest arrives. Manifests are
 * generated from the asset bytes themselves, so sizes and digests match unless a test alters a
 * file afterwards. Events are kept for the whole test and can be examined once the waiting is
 * over.
 */
#pragma once
// The asset updater against a real HTTP server on 127.0.0.1: a shipped tree with its manifest,
// a published newer version, a storage folder, and the updater's events as they arrive on the
// main thread.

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
#include "kite/net/asset_updater.hpp"
#include "kite/net/sha256.hpp"
#include "main_thread_pump.hpp"

namespace kite_updater_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kite::UpdateCode;
using kite::UpdateEvent;
using quibo::test::HttpReply;
using quibo::test::HttpTestServer;

constexpr const char* kManifestName = "project.manifest";

// Folders are made first because opening a stream does not create them. The stream is a temporary
// that closes at the end of its statement, so the bytes can be read back on return.
inline void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Binary mode keeps the bytes exact. A file that cannot be opened reads as an empty string, not as
// an error.
inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A zip built in memory with libzip: entry name -> content.
inline std::string makeZip(const fs::path& where,
                           const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(where.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& [name, content] : entries) {
        // The final 0 tells libzip not to free the buffer. It is borrowed, not copied, so the
        // entries must stay alive until the archive is closed.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        EXPECT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    // Closing is what writes the archive to disk, so it has to come before the file is read back.
    EXPECT_EQ(zip_close(archive), 0);
    const std::string bytes = readFile(where);
    fs::remove(where);
    return bytes;
}

// The bytes are exactly what is stored and served. For a compressed asset they are the archive
// itself, and the flag only goes into the manifest.
struct Asset {
    std::string bytes;
    bool compressed = false;
};

class AssetUpdaterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name keep test programs running side by side out of each other's
        // folders. A folder left by an earlier run under the same name is removed first.
        root_ = fs::temp_directory_path() /
                ("kite_updater_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "shipped");
        fs::create_directories(root_ / "remote");
        // Only the path is set; the folder is not created here, so each test starts without
        // storage.
        storage_ = root_ / "storage";
        // Tasks left in the shared queue by an earlier test would otherwise run during this one.
        kite::MainThreadQueue::instance().clear();
        kite::Files::instance().setAssetRoot(root_ / "shipped");
        kite::Files::instance().setSearchPaths({storage_});
        server_.serveFolder("/remote", root_ / "remote");
    }
    void TearDown() override {
        // The updater goes first, while its folder and the recorded events its listener writes to
        // still exist.
        updater_.reset();
        kite::Files::instance().setSearchPaths({});
        fs::remove_all(root_);
    }

    std::string manifest(const std::string& version, const std::map<std::string, Asset>& assets,
                         bool withVersionFile = false) const {
        nlohmann::json root = {
            {"version", version},
            {"remoteManifestUrl", server_.url("/remote/project.manifest")},
            {"packageUrl", packageUrl_.empty() ? server_.url("/remote/assets/") : packageUrl_},
            {"assets", nlohmann::json::object()}};
        if (withVersionFile) {
            root["remoteVersionUrl"] = server_.url("/remote/version.manifest");
        }
        for (const auto& [id, asset] : assets) {
            // Size and digest describe the bytes as downloaded, so for a compressed asset they
            // belong to the archive, not to its contents.
            root["assets"][id] = {{"size", asset.bytes.size()},
                                  {"sha256", kite::sha256Hex(std::string_view(asset.bytes))},
                                  {"compressed", asset.compressed}};
        }
        return root.dump();
    }

    // The shipped side: manifest plus the asset files it lists.
    void ship(const std::string& version, const std::map<std::string, Asset>& assets,
              bool withVersionFile = false) {
        // The version file's address goes into the manifest only on request, so a test can choose
        // whether the shipped side knows of it.
        writeFile(root_ / "shipped" / kManifestName, manifest(version, assets, withVersionFile));
        for (const auto& [id, asset] : assets) {
            writeFile(root_ / "shipped" / id, asset.bytes);
        }
    }

    // The server side: manifest, version file and asset files.
    void publish(const std::string& version, const std::map<std::string, Asset>& assets) {
        // The published manifest names no version file, though one is written beside it every
        // time.
        writeFile(root_ / "remote" / kManifestName, manifest(version, assets));
        writeFile(root_ / "remote/version.manifest", R"({"version":")" + version + R"("})");
        for (const auto& [id, asset] : assets) {
            // This folder is what the default package address points to. Names are used unescaped
            // on disk, including one with a space.
            writeFile(root_ / "remote/assets" / id, asset.bytes);
        }
    }

    kite::AssetUpdater& updater() {
        // Creation waits for the first call, so a test can lay out its folders or change
        // packageUrl_ before. The listener is attached at once, ahead of any call the test makes.
        if (!updater_) {
            updater_ = std::make_unique<kite::AssetUpdater>(kManifestName, storage_);
            updater_->setListener([this](const UpdateEvent& e) { events_.push_back(e); });
        }
        return *updater_;
    }

    // Drains until one of the codes arrives after the events seen so far; returns it.
    UpdateCode waitFor(std::initializer_list<UpdateCode> codes) {
        // The search starts after the last match, not at the newest event, so one that came before
        // this call still counts. If the match is at index 3, seen_ becomes 4 and the next wait
        // cannot return it again. Events passed over on the way are not awaited later but stay in
        // the list.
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
        // On a timeout the failure is already recorded, and Progress is returned merely to let the
        // test go on.
        return hit.value_or(UpdateCode::Progress);
    }

    // Searches everything received so far, whatever waitFor() has already passed.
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
        // Sorted so that a test can compare against a fixed list whatever order the events came
        // in. Repeated ids are kept, which makes a double report visible.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    HttpTestServer server_;
    std::string packageUrl_;  // empty: the assets come from server_ too
    fs::path root_;
    fs::path storage_;
    // Declared before events_, so it would be destroyed after it; TearDown releases it earlier to
    // keep the listener from outliving its list.
    std::unique_ptr<kite::AssetUpdater> updater_;
    std::vector<UpdateEvent> events_;
    std::size_t seen_ = 0;
};

inline const std::map<std::string, Asset> kOld = {
    {"pics/a.png", {"old picture"}},
    {"data/b.json", {R"({"levels":1})"}},
};
// Against kOld, one asset has changed, one is identical and two are new, so an update from one to
// the other has three of the four to fetch. The picture of 200,000 bytes is far larger than the
// rest.
inline const std::map<std::string, Asset> kNew = {
    {"pics/a.png", {std::string(200'000, 'N')}},
    {"data/b.json", {R"({"levels":1})"}},
    {"audio/c.ogg", {"brand new sound"}},
    {"pics/big hero.png", {"needs escaping in the URL"}},
};

}  // namespace kite_updater_test
