// The asset update before anyone logs in: a check against the server's manifest, the question
// before a download, the download's progress, a few retries, then the way in.

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/globals.hpp"
#include "app/node_text.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/files/files.hpp"
#include "kite/net/asset_manifest.hpp"
#include "kite/ui/loading_bar.hpp"
#include "title/title_scene.hpp"
#include "title/update_folder.hpp"

namespace quibo {

namespace {

constexpr float kPanelSlideSeconds = 0.5F;
// Failed runs in a row before the update gives up for this start.
constexpr int kMostUpdateFailures = 4;

// A build without downloadable assets ships no manifest; that is no missing asset.
bool localManifestReadable() {
    // A manifest that exists but cannot be read or parsed also gives false, so the caller skips
    // the update for it too.
    if (!kite::Files::instance().exists(kUpdateManifest)) {
        return false;
    }
    const auto text = kite::Files::instance().readText(kUpdateManifest);
    return text && kite::AssetManifest::parse(*text).has_value();
}

// The percent is cut, not rounded: 99.9 still shows 99%, and 100 switches to the extracting text.
// snprintf stops at the buffer's end, so a long translation is shortened.
std::string progressText(const GameData& data, float percent) {
    const int whole = static_cast<int>(percent);
    if (whole == 100) {
        return data.text("EXTRACTING");
    }
    char line[128];
    std::snprintf(line, sizeof line, "%s (%d%%)", data.text("DOWNLOADING").c_str(), whole);
    return line;
}

}  // namespace

// One counter for the whole run of the program, so a title scene built anew goes on from the
// failures so far. The reference lets updateFailed count up and reset it.
int& TitleScene::updateFailureCount() {
    static int failures = 0;
    return failures;
}

// Runs once to check and, if a new version is found, a second time from selectWifi to download;
// updateAccepted_ tells the two runs apart.
void TitleScene::assetsManager() {
    const std::filesystem::path storage = updateFolder();
    kite::log("path = %s", storage.string().c_str());
    // Must come before the manifest is read, so that one left by an earlier download is found
    // ahead of the shipped one.
    searchUpdateFolderFirst();
    if (!localManifestReadable()) {
        // Nothing to compare with: play on with what shipped.
        kite::log("Fail to update assets, step skipped.");
        wayIn();
        return;
    }
    updater_ = std::make_unique<kite::AssetUpdater>(kUpdateManifest, storage);
    // The scene owns the updater and the updater holds this listener, so a strong pointer here
    // would keep the scene alive through itself. Events after the scene's end are dropped.
    kite::WeakPtr<TitleScene> self(this);
    updater_->setListener([self](const kite::UpdateEvent& event) {
        if (kite::Ptr<TitleScene> scene = self.lock()) {
            scene->onUpdateEvent(event);
        }
    });
    if (updateAccepted_) {
        updater_->update();
    } else {
        updater_->checkUpdate();
    }
}

void TitleScene::releaseUpdater() {
    updater_.reset();
}

void TitleScene::selectWifi(kite::Widget* sender, kite::TouchEventType type) {
    if (type != kite::TouchEventType::Ended) {
        return;
    }
    globals_->playEffect("sound/fx_select.mp3");
    if (sender != nullptr) {
        // Stops a second press from starting the download twice.
        sender->setEnabled(false);
    }
    if (wifiNode_ != nullptr) {
        wifiNode_->setVisible(false);
    }
    drawDownloadProgress();
    // The updater of the check was released when the new version was found; this call makes a
    // fresh one, which downloads because updateAccepted_ is now set.
    assetsManager();
}

// The move is relative: drawDownloadProgress brings the panel down by its own height, and the ends
// of the update send it up by the same amount.
void TitleScene::moveDownloadPanel(float dy) {
    if (downloadPanel_ != nullptr) {
        downloadPanel_->runAction(kite::MoveBy::create(kPanelSlideSeconds, {0.0F, dy}));
    }
}

void TitleScene::drawDownloadProgress() {
    if (downloadPanel_ == nullptr) {
        return;
    }
    moveDownloadPanel(-downloadPanel_->getContentSize().height);
    setNodeText(findNode(downloadPanel_, "textDownload"), progressText(*gameData_, 0.0F));
}

void TitleScene::onUpdateEvent(const kite::UpdateEvent& event) {
    const float panelHeight =
        downloadPanel_ != nullptr ? downloadPanel_->getContentSize().height : 0.0F;
    switch (event.code) {
        case kite::UpdateCode::NoLocalManifest:
            kite::log("No local manifest file found, skip assets update.");
            releaseUpdater();
            wayIn();
            break;
        case kite::UpdateCode::ManifestDownloadFailed:
        case kite::UpdateCode::ManifestParseFailed:
            kite::log("Fail to download manifest file, update skipped.");
            // Neither the retry count nor wayIn is involved here; the error display takes over.
            drawServeError();
            break;
        case kite::UpdateCode::NewVersionFound:
            // In the download run the question has been answered already. Going on would release
            // the updater in the middle of its work and ask again.
            if (updateAccepted_) {
                break;
            }
            // Set when the question appears, not when it is answered; it takes effect only once
            // selectWifi runs assetsManager again.
            updateAccepted_ = true;
            releaseUpdater();
            if (wifiNode_ != nullptr) {
                wifiNode_->setVisible(true);
            }
            break;
        case kite::UpdateCode::AlreadyUpToDate:
            kite::log("Already updated.");
            moveDownloadPanel(panelHeight);
            wayIn();
            break;
        case kite::UpdateCode::Progress:
            showProgress(event);
            break;
        case kite::UpdateCode::AssetUpdated:
            break;
        case kite::UpdateCode::AssetFailed:
            kite::log("Asset %s : %s", event.assetId.c_str(), event.message.c_str());
            break;
        case kite::UpdateCode::UpdateFinished:
            kite::log("Update finished. %s", event.message.c_str());
            moveDownloadPanel(panelHeight);
            wayIn();
            break;
        case kite::UpdateCode::UpdateFailed:
            updateFailed(event);
            break;
        case kite::UpdateCode::UnpackFailed:
            kite::log("%s", event.message.c_str());
            break;
    }
}

void TitleScene::showProgress(const kite::UpdateEvent& event) {
    const float percent = event.percent;
    // The version and manifest files report a percent of their own. Shown on the panel, they would
    // make the bar jump before the assets start.
    if (event.assetId == kite::UpdateEvent::kVersionFileId) {
        kite::log("Version file: %.2f%%", static_cast<double>(percent));
        return;
    }
    if (event.assetId == kite::UpdateEvent::kManifestFileId) {
        kite::log("Manifest file: %.2f%%", static_cast<double>(percent));
        return;
    }
    kite::log("%.2f Percent", static_cast<double>(percent));
    if (downloadPanel_ == nullptr) {
        return;
    }
    setNodeText(findNode(downloadPanel_, "textDownload"), progressText(*gameData_, percent));
    if (auto* bar = dynamic_cast<kite::LoadingBar*>(findNode(downloadPanel_, "loadingBar"))) {
        bar->setPercent(percent);
    }
}

// A stopped update still lets the player in, with the files that did arrive.
void TitleScene::updateFailed(const kite::UpdateEvent& event) {
    kite::log("Update failed. %s", event.message.c_str());
    int& failures = updateFailureCount();
    ++failures;
    // With a limit of 4, failures one to four each lead to a retry and the fifth gives up. The
    // counter then returns to zero, so a later update gets its retries again.
    if (failures > kMostUpdateFailures) {
        kite::log("Reach maximum fail count, exit update process");
        failures = 0;
        releaseUpdater();
        if (downloadPanel_ != nullptr) {
            moveDownloadPanel(downloadPanel_->getContentSize().height);
        }
        wayIn();
        return;
    }
    if (updater_) {
        // Asks only for the assets that failed; a further failure comes back here through
        // onUpdateEvent.
        updater_->downloadFailedAssets();
    }
}

}  // namespace quibo
