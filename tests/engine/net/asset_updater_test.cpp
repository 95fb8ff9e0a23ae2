// Checking, downloading, verifying and installing a newer asset version.

#include "asset_updater_fixture.hpp"

namespace kite_updater_test {
namespace {

// Both passes run in one fixture with 1.0.3 on each side. Only the version file differs, so the
// request count shows which file the check had to read.
TEST_F(AssetUpdaterTest, SameVersionIsUpToDate) {
    for (const bool withVersionFile : {false, true}) {
        SCOPED_TRACE(withVersionFile ? "with version file" : "manifest only");
        ship("1.0.3", kOld, withVersionFile);
        publish("1.0.3", kOld);
        // The second pass expects zero manifest requests, so the one made in the first pass must
        // be forgotten here.
        server_.clearRequests();
        updater().checkUpdate();
        EXPECT_EQ(waitFor({UpdateCode::AlreadyUpToDate, UpdateCode::NewVersionFound}),
                  UpdateCode::AlreadyUpToDate);
        // The version file spares the manifest download.
        EXPECT_EQ(server_.countRequests("/remote/project.manifest"), withVersionFile ? 0U : 1U);
    }
}

// Takes one update from the check through download and install to the next start. The waits use
// ASSERT because the later expectations mean nothing if an earlier stage did not finish.
TEST_F(AssetUpdaterTest, NewerVersionDownloadsWhatChangedAndPersists) {
    ship("1.0.9", kOld, true);
    // Compared as text, "1.0.10" sorts before "1.0.9" because '1' is less than '9', and the check
    // would answer AlreadyUpToDate. Compared by number, 10 is above 9.
    publish("1.0.10", kNew);  // numeric order, not text order
    updater().checkUpdate();
    ASSERT_EQ(waitFor({UpdateCode::NewVersionFound, UpdateCode::AlreadyUpToDate}),
              UpdateCode::NewVersionFound);
    EXPECT_EQ(updater().remoteVersion(), "1.0.10");

    updater().update();
    ASSERT_EQ(waitFor({UpdateCode::UpdateFinished, UpdateCode::UpdateFailed}),
              UpdateCode::UpdateFinished);

    // The id with a space has to get through the request path and still name a file with a plain
    // space in storage.
    EXPECT_EQ(idsWith(UpdateCode::AssetUpdated),
              (std::vector<std::string>{"audio/c.ogg", "pics/a.png", "pics/big hero.png"}));
    // data/b.json needs no download, so it is not requested here and is absent from storage below;
    // the shipped copy goes on serving it.
    EXPECT_EQ(server_.countRequests("/remote/assets/data/b.json"), 0U);
    EXPECT_TRUE(eventsWith(UpdateCode::AssetFailed).empty());
    EXPECT_EQ(readFile(storage_ / "pics/a.png"), kNew.at("pics/a.png").bytes);
    EXPECT_EQ(readFile(storage_ / "audio/c.ogg"), kNew.at("audio/c.ogg").bytes);
    EXPECT_EQ(readFile(storage_ / "pics/big hero.png"), kNew.at("pics/big hero.png").bytes);
    EXPECT_FALSE(fs::exists(storage_ / "data/b.json"));
    EXPECT_FALSE(fs::exists(storage_ / ".kite-download"));

    // The version file and the manifest report Progress too, under their own ids. They are
    // filtered out so that the percentages compared below belong to assets alone.
    const auto progress = eventsWith(UpdateCode::Progress);
    std::vector<float> assetPercents;
    for (const auto& e : progress) {
        if (e.assetId != UpdateEvent::kVersionFileId && e.assetId != UpdateEvent::kManifestFileId) {
            assetPercents.push_back(e.percent);
        }
    }
    ASSERT_GE(assetPercents.size(), 3U);  // the big file reports along the way
    // is_sorted accepts equal neighbours, so the overall percentage may stand still between two
    // events but may not fall back.
    EXPECT_TRUE(std::is_sorted(assetPercents.begin(), assetPercents.end()));
    EXPECT_FLOAT_EQ(assetPercents.back(), 100.0F);
    EXPECT_FLOAT_EQ(progress.back().percentByFile, 100.0F);
    // The running updater already counts the new version as local, before any restart.
    EXPECT_EQ(updater().localVersion(), "1.0.10");

    // The next start finds the stored manifest first and has nothing to do.
    updater_.reset();
    updater().checkUpdate();
    EXPECT_EQ(waitFor({UpdateCode::AlreadyUpToDate, UpdateCode::NewVersionFound}),
              UpdateCode::AlreadyUpToDate);
}

// Shipped 2.0 meets stored 1.5, and the older stored version has to give way. The files its
// manifest lists are removed along with the manifest itself, while keep.txt, which no manifest
// names, stays.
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
    // Reading through Files proves that the shipped picture is what the game sees; a stale stored
    // copy still hiding it would give the old bytes.
    EXPECT_EQ(kite::Files::instance().readText("pics/a.png").value_or(""),
              kNew.at("pics/a.png").bytes);
}

// Calls update() with no checkUpdate() before it, so the updater has to find the newer version by
// itself and then carry on to the install.
TEST_F(AssetUpdaterTest, UpdateWithoutCheckChecksFirst) {
    ship("1.0", kOld);
    publish("1.1", kNew);
    updater().update();
    // AlreadyUpToDate is in the list so that a wrong answer from the check ends the wait at once
    // and shows up as a mismatch.
    ASSERT_EQ(waitFor({UpdateCode::UpdateFinished, UpdateCode::UpdateFailed,
                       UpdateCode::AlreadyUpToDate}),
              UpdateCode::UpdateFinished);
    EXPECT_EQ(eventsWith(UpdateCode::NewVersionFound).size(), 1U);
    EXPECT_EQ(readFile(storage_ / "audio/c.ogg"), kNew.at("audio/c.ogg").bytes);
}

// Damages one asset in two ways, then repairs it. The same updater is used throughout, so a failed
// run must leave it able to run again.
TEST_F(AssetUpdaterTest, CorruptedAssetFailsUntilTheServerIsFixed) {
    ship("1.0", kOld);
    publish("2.0", kNew);
    const std::string good = kNew.at("audio/c.ogg").bytes;
    struct Corruption {
        std::string bytes;
        const char* message;
    };
    // The truncated file has a wrong digest as well, so expecting "size mismatch" for it also
    // fixes the order: size is judged before sha256.
    const Corruption corruptions[] = {
        {"X" + good.substr(1), "sha256 mismatch"},  // same size: only the digest can tell
        {good.substr(0, good.size() - 1), "size mismatch"},
    };
    for (const auto& c : corruptions) {
        SCOPED_TRACE(c.message);
        writeFile(root_ / "remote/assets/audio/c.ogg", c.bytes);
        // seen_ is a position in events_, so the two are reset together; otherwise the next wait
        // would start beyond the events of this pass.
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
        // The assets that did verify wait too: no mix of two versions goes live.
        EXPECT_FALSE(fs::exists(storage_ / "pics/a.png"));
        // The new picture has been verified, yet the game still reads the old one, because a
        // single failed asset holds back the whole install.
        EXPECT_EQ(kite::Files::instance().readText("pics/a.png").value_or(""),
                  kOld.at("pics/a.png").bytes);
        EXPECT_EQ(updater().localVersion(), "1.0");
    }

    writeFile(root_ / "remote/assets/audio/c.ogg", good);
    server_.clearRequests();
    events_.clear();
    seen_ = 0;
    // Retries just what failedAssets() listed. pics/a.png was verified in an earlier pass and is
    // still waiting, so with the request log cleared above its count stays at zero.
    updater().downloadFailedAssets();
    ASSERT_EQ(waitFor({UpdateCode::UpdateFinished, UpdateCode::UpdateFailed}),
              UpdateCode::UpdateFinished);
    EXPECT_EQ(idsWith(UpdateCode::AssetUpdated), (std::vector<std::string>{"audio/c.ogg"}));
    EXPECT_EQ(server_.countRequests("/remote/assets/pics/a.png"), 0U);
    EXPECT_EQ(readFile(storage_ / "audio/c.ogg"), good);
    EXPECT_TRUE(fs::exists(storage_ / kManifestName));
    EXPECT_TRUE(updater().failedAssets().empty());
}

// Storage holds files but no manifest, as if a run had stopped before completing. Each file is
// judged by its content: the picture matches the 2.0 manifest and is kept, while "torn" does not
// match and is fetched once.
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

// Each case breaks one step of the manifest handling and expects the code for that step. The cases
// that target the remote side ship a good local manifest first, since without it the run would
// stop at NoLocalManifest.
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
             // The id climbs out of the storage folder, so the manifest as a whole is refused
             // before any asset is requested.
             writeFile(root_ / "remote" / kManifestName,
                       manifest("2.0", {{"../escape.txt", {"x"}}}));
         },
         UpdateCode::ManifestParseFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The files of the previous case would otherwise decide this one; the first case, for
        // instance, relies on there being no local manifest. fs::remove simply returns false when
        // the file is not there.
        fs::remove(root_ / "shipped" / kManifestName);
        fs::remove(root_ / "remote" / kManifestName);
        c.arrange();
        updater().update();
        // NewVersionFound and AlreadyUpToDate are listed so that a manifest accepted by mistake
        // ends the wait with the wrong code.
        EXPECT_EQ(waitFor({UpdateCode::NoLocalManifest, UpdateCode::ManifestDownloadFailed,
                           UpdateCode::ManifestParseFailed, UpdateCode::NewVersionFound,
                           UpdateCode::AlreadyUpToDate}),
                  c.code);
    }
    // events_ is not cleared between the cases, so this covers all of them together.
    EXPECT_TRUE(eventsWith(UpdateCode::AssetUpdated).empty());
    EXPECT_FALSE(fs::exists(root_ / "escape.txt"));
}

TEST_F(AssetUpdaterTest, RemoteServerDownGivesDownloadFailed) {
    auto gone = std::make_unique<HttpTestServer>();
    // The address is taken while the server still runs, then the server is stopped, which leaves a
    // port with nobody listening.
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

// The true in the published asset marks it as a package. Its contents land in storage under the
// paths inside the zip, including a bare folder entry, and the archive itself does not stay there
// under its id.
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

// pack/x.txt is in the 1.1 manifest but not in the 1.2 one, so by ids alone it looks like a file
// to delete. Deleting it after the unpacking would lose the new contents that the package has just
// brought.
TEST_F(AssetUpdaterTest, AFileMovedIntoAPackageIsKeptNotDropped) {
    ship("1.0", {});
    publish("1.1", {{"pack/x.txt", {"plain"}}});
    updater().update();
    ASSERT_EQ(waitFor({UpdateCode::UpdateFinished, UpdateCode::UpdateFailed}),
              UpdateCode::UpdateFinished);
    // The next version no longer lists the plain file: it comes inside a package instead.
    publish("1.2", {{"pack1", {makeZip(root_ / "p.zip", {{"pack/x.txt", "packed"}}), true}}});
    // The wait below goes on from the events already seen, so it needs a second UpdateFinished and
    // is not satisfied by the one from 1.1.
    updater().update();
    ASSERT_EQ(waitFor({UpdateCode::UpdateFinished, UpdateCode::UpdateFailed}),
              UpdateCode::UpdateFinished);
    EXPECT_EQ(readFile(storage_ / "pack/x.txt"), "packed");
}

TEST_F(AssetUpdaterTest, ZipEntriesThatEscapeAreRejectedAndNothingIsWritten) {
    // The first name climbs one level, the second enters one folder and climbs two, which is again
    // one level up, and the third is absolute, so joining it to a folder would discard that
    // folder.
    const char* evilNames[] = {"../evil.txt", "inner/../../evil.txt", "/tmp/kite_evil_abs.txt"};
    for (const char* evil : evilNames) {
        SCOPED_TRACE(evil);
        // Each pass begins with empty storage and a new updater, so nothing kept from the previous
        // package can affect the result.
        fs::remove_all(storage_);
        events_.clear();
        seen_ = 0;
        updater_.reset();
        // The harmless entry comes first, so unpacking straight into storage would have left
        // fine.txt there by the time the bad name was met.
        const std::string zip = makeZip(root_ / "e.zip", {{"fine.txt", "ok"}, {evil, "pwned"}});
        ship("1.0", {});
        publish("1.1", {{"pack", {zip, true}}});
        updater().update();
        ASSERT_EQ(waitFor({UpdateCode::UnpackFailed, UpdateCode::UpdateFinished}),
                  UpdateCode::UnpackFailed);
        // seen_ - 1 is the event that the wait just matched. events_.back() could already be the
        // UpdateFailed that follows.
        EXPECT_EQ(events_[seen_ - 1].assetId, "pack");
        EXPECT_NE(events_[seen_ - 1].message.find("leave"), std::string::npos);
        EXPECT_EQ(waitFor({UpdateCode::UpdateFailed, UpdateCode::UpdateFinished}),
                  UpdateCode::UpdateFailed);
        EXPECT_FALSE(fs::exists(root_ / "evil.txt"));
        EXPECT_FALSE(fs::exists("/tmp/kite_evil_abs.txt"));
        EXPECT_FALSE(fs::exists(storage_ / "fine.txt"));
    }
}

// Destroys the updater while a download is hanging. Events must stop at that point, and the
// unfinished version must not be installed.
TEST_F(AssetUpdaterTest, DestroyingDuringWorkStopsEvents) {
    ship("1.0", kOld);
    publish("2.0", kNew);
    // The five-second delay far outlasts the test's own 300 ms pump, so the download is still open
    // when the updater goes away.
    server_.route("GET", "/remote/assets/pics/a.png", HttpReply{200, "late", {}, 5s});
    updater().update();
    waitFor({UpdateCode::AssetUpdated});  // c.ogg is in; a.png hangs
    updater_.reset();
    const std::size_t count = events_.size();
    // Pumping gives an event that was still queued for the main thread its chance to arrive;
    // without it the counts would match trivially.
    quibo::test::pumpMainThreadFor(300ms);
    EXPECT_EQ(events_.size(), count);
    EXPECT_FALSE(fs::exists(storage_ / kManifestName));
}

}  // namespace
}  // namespace kite_updater_test
