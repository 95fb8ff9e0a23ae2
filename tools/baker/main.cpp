// The baker's command line: quibo_baker --content DIR --out DIR [--cache DIR] [--fonts DIR]
// [--lame PATH] [--stamp FILE] [--jobs N] [--asset-version V] [--update-url URL]
// [--update-dir DIR] [--update-sample DIR] [--png fast|shipped]. Prints every fault in the sources
// as "file:line: message" and exits 1 when there is any; touches the stamp file on success.

#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <string>

#include "bake.hpp"
#include "table_encoder.hpp"

namespace {

using quibo::baker::BakeSettings;

bool parseArguments(int argc, char** argv, BakeSettings& settings, std::string& stamp) {
    std::map<std::string, std::string> values;
    for (int i = 1; i + 1 < argc; i += 2) {
        values[argv[i]] = argv[i + 1];
    }
    const std::string png = values.count("--png") != 0 ? values["--png"] : "shipped";
    if (argc % 2 == 0 || values.count("--content") == 0 || values.count("--out") == 0 ||
        (png != "fast" && png != "shipped")) {
        std::fprintf(stderr,
                     "usage: quibo_baker --content DIR --out DIR [--cache DIR] "
                     "[--fonts DIR] [--lame PATH] [--stamp FILE] [--jobs N] "
                     "[--asset-version V] [--update-url URL] [--update-dir DIR] "
                     "[--update-sample DIR] [--png fast|shipped]\n");
        return false;
    }
    settings.contentDir = values["--content"];
    settings.outputDir = values["--out"];
    settings.cacheDir = values.count("--cache") != 0
                            ? std::filesystem::path(values["--cache"])
                            : settings.outputDir.parent_path() / "bake_cache";
    settings.fontDir =
        values.count("--fonts") != 0 ? values["--fonts"] : "/usr/share/fonts/truetype/nanum";
    settings.lame = values["--lame"];
    settings.jobs =
        static_cast<unsigned>(quibo::baker::parseWholeNumber(values["--jobs"]).value_or(0));
    settings.fastPng = png == "fast";
    stamp = values["--stamp"];
    if (values.count("--asset-version") != 0) {
        settings.assetVersion = values["--asset-version"];
    }
    if (values.count("--update-url") != 0) {
        settings.updateUrl = values["--update-url"];
    }
    settings.updateDir = values["--update-dir"];
    settings.updateSampleDir = values["--update-sample"];
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    BakeSettings settings;
    std::string stamp;
    if (!parseArguments(argc, argv, settings, stamp)) {
        return 2;
    }
    quibo::baker::BakeResult result;
    try {
        result = quibo::baker::bake(settings);
    } catch (const std::exception& e) {
        // A fault of the machine (a full disk, a folder that cannot be made), not of a source.
        std::fprintf(stderr, "bake failed: %s\n", e.what());
        return 1;
    }
    for (const auto& error : result.errors) {
        std::fprintf(stderr, "%s\n", error.text().c_str());
    }
    if (!result.ok()) {
        std::fprintf(stderr, "bake failed: %zu fault(s) in the content sources\n",
                     result.errors.size());
        return 1;
    }
    std::printf("baked: %d written, %d unchanged\n", result.written, result.unchanged);
    if (!stamp.empty()) {
        std::ofstream(stamp, std::ios::trunc) << result.written << " written\n";
    }
    return 0;
}
