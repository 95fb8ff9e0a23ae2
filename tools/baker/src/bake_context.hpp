#pragma once
// What every baking step shares: where the sources are, the output tree, the error list and
// the outside programs and files the bake uses.

#include <filesystem>
#include <optional>
#include <string>

#include "diagnostics.hpp"
#include "output_tree.hpp"

namespace quibo::baker {

struct BakeSettings {
    std::filesystem::path contentDir;
    std::filesystem::path outputDir;
    std::filesystem::path cacheDir;  // intermediate files kept between bakes
    std::filesystem::path fontDir;
    std::filesystem::path lame;  // the MP3 encoder; empty skips MP3 output
    unsigned jobs = 0;           // 0: one per core
    // Quicker, larger pictures: for bakes that check sources rather than ship (the tests).
    bool fastPng = false;

    // The asset manifest the game ships: the tree's version and where newer versions are.
    std::string assetVersion = "0.1.0";
    std::string updateUrl = "http://127.0.0.1:8080/update/";
    // Update folders for the reference server (empty: not written): this version as it is
    // (nothing to download), and a sample newer version that changes a few assets.
    std::filesystem::path updateDir;
    std::filesystem::path updateSampleDir;
};

struct BakeContext {
    const BakeSettings& settings;
    OutputTree& out;
    Diagnostics& diagnostics;

    // The name errors use for a source: "content/<path below the content folder>".
    std::string sourceName(const std::filesystem::path& path) const;
    // The whole source file; a missing one is reported.
    std::optional<std::string> readSource(const std::filesystem::path& path) const;
    std::filesystem::path contentPath(std::string_view relative) const {
        return settings.contentDir / relative;
    }
};

}  // namespace quibo::baker
