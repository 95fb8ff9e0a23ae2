// The asset manifest the game ships (manifest/project.manifest: the tree's version, every
// baked file's size and SHA-256, and where newer versions are published), and the update
// folders the reference server can serve: this version as it is, and a sample newer version
// that changes one text and one picture.

#include <cairo.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <numbers>
#include <pugixml.hpp>
#include <span>
#include <sstream>
#include <system_error>

#include "bake_steps.hpp"
#include "canvas.hpp"
#include "json_source.hpp"

namespace quibo::baker {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::string_view kShippedManifest = "manifest/project.manifest";
constexpr std::string_view kSampleSource = "update/sample.json";
constexpr const char* kManifestFile = "project.manifest";
constexpr const char* kVersionFile = "version.manifest";
// The trailing slash matters in manifestText, where this is appended to the base address as plain
// text.
constexpr const char* kAssetsFolder = "assets/";
constexpr const char* kSettingsSource = "baker settings";
constexpr const char* kWholeTree = "content/ (every baked file)";
constexpr std::array<const char*, 2> kLanguages{"kr", "en"};

using Files = std::map<std::string, BakedFile>;

// A view, not a copy: the string must outlive the span. A temporary passed within one call
// expression, as writeUpdateFolder does, lives just long enough.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The updater compares versions part by part as numbers.
bool validVersion(std::string_view version) {
    // Empty parts are refused as well as other characters: "1.0.2" and "7" pass, "1..2", ".1" and
    // "1." do not.
    if (version.empty() || version.front() == '.' || version.back() == '.' ||
        version.find("..") != std::string_view::npos) {
        return false;
    }
    return version.find_first_not_of("0123456789.") == std::string_view::npos;
}

bool validUpdateUrl(std::string_view url) {
    const bool scheme = url.starts_with("http://") || url.starts_with("https://");
    // The cast keeps bytes of 0x80 and above from turning negative where char is signed, which
    // would make them count as control characters.
    const bool plain = std::none_of(url.begin(), url.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == '"' || c == '\\' || c == 0x7F;
    });
    // The longer scheme alone is eight characters and already ends in a slash, so the length test
    // is what refuses it. The closing slash is required because manifestText appends file names
    // directly.
    return scheme && plain && url.size() > 8 && url.back() == '/';
}

std::string manifestText(const BakeSettings& settings, const std::string& version,
                         const Files& files) {
    // Starting from an object makes an empty file list come out as {} instead of null.
    json assets = json::object();
    for (const auto& [name, file] : files) {
        assets[name] = {{"size", file.size}, {"sha256", file.sha256}};
    }
    const std::string& base = settings.updateUrl;
    // The JSON library keeps object keys sorted, so the same files and settings give the same text
    // on every bake.
    return json{{"version", version},
                {"remoteManifestUrl", base + kManifestFile},
                {"remoteVersionUrl", base + kVersionFile},
                {"packageUrl", base + kAssetsFolder},
                {"assets", assets}}
               .dump(1) +
           "\n";
}

std::string versionText(const std::string& version) {
    return json{{"version", version}}.dump() + "\n";
}

// Writes manifest, version file and changed assets into `folder`; assets of an earlier bake
// that this version no longer changes are removed, so the folder holds exactly the version.
void writeUpdateFolder(BakeContext& context, const fs::path& folder, const std::string& manifest,
                       const std::string& version,
                       const std::map<std::string, std::vector<std::uint8_t>>& changed) {
    // The version file is attempted only once the manifest is written. In the loop below the write
    // stands left of the &&, so every asset is attempted even after an earlier failure.
    bool good = writeFileIfChanged(folder / kManifestFile, bytesOf(manifest)) &&
                writeFileIfChanged(folder / kVersionFile, bytesOf(versionText(version)));
    for (const auto& [name, bytes] : changed) {
        good = writeFileIfChanged(folder / kAssetsFolder / name, bytes) && good;
    }
    std::error_code error;
    const fs::path assets = folder / kAssetsFolder;
    // Stale files are gathered first and removed afterwards, because deleting entries during the
    // walk could disturb the iterator. A missing assets folder sets `error` and the walk does not
    // start.
    std::vector<fs::path> stale;
    for (auto it = fs::recursive_directory_iterator(assets, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Relative with forward slashes, to match the keys of `changed`, such as
        // "data/localization/en.plist". With an empty `changed`, every regular file under the
        // folder is stale.
        const std::string name = it->path().lexically_relative(assets).generic_string();
        if (it->is_regular_file() && !changed.contains(name)) {
            stale.push_back(it->path());
        }
    }
    for (const fs::path& path : stale) {
        fs::remove(path, error);
    }
    if (!good) {
        context.diagnostics.error(kSettingsSource, 0, "cannot write " + folder.string());
    }
}

// The localization file with one key's text replaced.
std::optional<std::vector<std::uint8_t>> withText(const fs::path& plist, const std::string& key,
                                                  const std::string& text) {
    // The default parse drops the XML declaration and the DOCTYPE; the two extra flags keep them,
    // so they are still there when the document is saved.
    pugi::xml_document doc;
    if (!doc.load_file(plist.c_str(),
                       pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype)) {
        return std::nullopt;
    }
    bool found = false;
    // A plist dict holds keys and values as siblings, so the value is looked up after its key, not
    // inside it. Missing plist or dict nodes are null handles with no children, which ends in the
    // same nullopt as an unknown key.
    for (pugi::xml_node node : doc.child("plist").child("dict").children("key")) {
        if (node.text().as_string() == key) {
            pugi::xml_node value = node.next_sibling("string");
            found = value && value.text().set(text.c_str());
            break;
        }
    }
    if (!found) {
        return std::nullopt;
    }
    std::ostringstream out;
    doc.save(out, "    ", pugi::format_default, pugi::encoding_utf8);
    const std::string saved = out.str();
    return std::vector<std::uint8_t>(saved.begin(), saved.end());
}

// The picture with a ribbon across a corner, so the newer version shows at a glance.
std::optional<std::vector<std::uint8_t>> withRibbon(const fs::path& png, const std::string& label) {
    const std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> source(
        cairo_image_surface_create_from_png(png.c_str()), cairo_surface_destroy);
    // Cairo returns an error surface, not null, for a file it cannot read, so the status has to be
    // checked before the size is used.
    if (cairo_surface_status(source.get()) != CAIRO_STATUS_SUCCESS) {
        return std::nullopt;
    }
    const int width = cairo_image_surface_get_width(source.get());
    const int height = cairo_image_surface_get_height(source.get());
    Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    cairo_set_source_surface(cr, source.get(), 0, 0);
    cairo_paint(cr);
    // A sash across the top-left corner, clear of the centred titles and buttons.
    const double side = std::min(width, height);
    // For a 200 x 400 picture the side is 200, the band 22 and the centre 34; the minimum of 10
    // takes over for sides below about 91.
    const double band = std::max(10.0, side * 0.11);
    const double centre = side * 0.17;
    cairo_save(cr);
    cairo_translate(cr, centre, centre);
    cairo_rotate(cr, -std::numbers::pi / 4.0);
    // The path is laid down in the rotated frame but is not part of the saved state, so it
    // survives the restore as a slanted band. The mask below then runs unrotated, which lines the
    // picture's alpha up with the picture. Clipping also uses up the path, so drawText starts with
    // none.
    cairo_rectangle(cr, -side, -band / 2.0, 2.0 * side, band);
    cairo_restore(cr);
    // Only where the picture itself is drawn: its transparent corners stay transparent.
    cairo_save(cr);
    cairo_clip(cr);
    setColor(cr, Rgba{0.86, 0.12, 0.24, 0.95});
    cairo_mask_surface(cr, source.get(), 0, 0);
    cairo_restore(cr);
    TextStyle style;
    style.size = band * 0.72;
    style.outline = Rgba{0.3, 0.0, 0.05, 0.9};
    style.outlineWidth = std::max(1.0, band * 0.06);
    cairo_save(cr);
    cairo_translate(cr, centre, centre);
    cairo_rotate(cr, -std::numbers::pi / 4.0);
    // With a side of 200 the sash's shorter edge is about 74 long, so a label held to 72 stays
    // inside the corner.
    drawText(cr, label, 0.0, 0.0, fitToWidth(cr, label, style, side * 0.36));
    cairo_restore(cr);
    return canvas.png();
}

// Holds the replaced files by their baked names. `good` starts false, so each early return in
// sampleChanges counts as a failure.
struct SampleChanges {
    std::map<std::string, std::vector<std::uint8_t>> files;
    bool good = false;
};

// Builds the changed files from the baked output, not from the content sources, so the
// localization files and the picture must already be in the output tree.
SampleChanges sampleChanges(BakeContext& context) {
    SampleChanges changes;
    const fs::path path = context.contentPath(kSampleSource);
    const std::string source = context.sourceName(path);
    const auto text = context.readSource(path);
    const auto parsed = text ? parseJsonSource(*text, source, context.diagnostics) : std::nullopt;
    if (!parsed || !parsed->is_object()) {
        return changes;
    }
    // A missing part becomes an empty object, so the required fields below report what is lacking.
    const json textJson = parsed->value("text", json::object());
    const json pictureJson = parsed->value("picture", json::object());
    const RecipeFields textChange(textJson, source, "text", context.diagnostics);
    const RecipeFields picture(pictureJson, source, "picture", context.diagnostics);
    const std::string key = textChange.requiredText("key");
    const std::string name = picture.requiredText("name");
    const std::string label = picture.requiredText("label");
    if (!textChange.good() || !picture.good()) {
        return changes;
    }
    // Set before the changes are tried; each one that fails clears it and the rest still run, so
    // all their faults are reported together.
    changes.good = true;
    for (const char* language : kLanguages) {
        const std::string file = std::string("data/localization/") + language + ".plist";
        const auto changed =
            withText(context.out.pathOf(file), key, textChange.requiredText(language));
        if (!changed) {
            textChange.fault("no text " + key + " in " + file);
            changes.good = false;
        } else {
            changes.files[file] = *changed;
        }
    }
    const auto ribboned = context.out.has(name) && name.ends_with(".png")
                              ? withRibbon(context.out.pathOf(name), label)
                              : std::nullopt;
    if (!ribboned) {
        picture.fault("no baked PNG picture " + name);
        changes.good = false;
    } else {
        changes.files[name] = *ribboned;
    }
    return changes;
}

// The version after `version` and before its next release: "0.1.0" -> "0.1.0.1".
std::string sampleVersionOf(const std::string& version) {
    return version + ".1";
}

}  // namespace

// Stops at the first bad setting, so a bad version hides a bad address until it is corrected.
// manifestText relies on both rules and does not check again.
bool checkUpdateSettings(const BakeSettings& settings, Diagnostics& diagnostics) {
    if (!validVersion(settings.assetVersion)) {
        diagnostics.error(
            kSettingsSource, 0,
            "the asset version '" + settings.assetVersion + "' must be dotted numbers, like 1.0.2");
        return false;
    }
    if (!validUpdateUrl(settings.updateUrl)) {
        diagnostics.error(kSettingsSource, 0,
                          "the update address '" + settings.updateUrl +
                              "' must be an http:// or https:// address ending in '/'");
        return false;
    }
    return true;
}

// Must run after the other steps, since it lists what the output tree holds at that moment. The
// shipped manifest is built first, and the plain update folder gets the identical text with no
// assets; the sample then reuses the file list with its own changes.
void bakeUpdateManifests(BakeContext& context) {
    const BakeSettings& settings = context.settings;
    Files files = context.out.files();
    // A manifest cannot contain its own hash, so it is left out of its list.
    files.erase(std::string(kShippedManifest));
    const std::string shipped = manifestText(settings, settings.assetVersion, files);
    if (!context.out.write(kShippedManifest, shipped, kWholeTree, context.diagnostics)) {
        return;
    }
    if (!settings.updateDir.empty()) {
        writeUpdateFolder(context, settings.updateDir, shipped, settings.assetVersion, {});
    }
    if (settings.updateSampleDir.empty()) {
        return;
    }
    SampleChanges changes = sampleChanges(context);
    if (!changes.good) {
        return;
    }
    for (const auto& [name, bytes] : changes.files) {
        // Replaces size and hash in the local list only; the shipped text was made before this and
        // keeps the unchanged values.
        files[name] = BakedFile{bytes.size(), sha256Hex(bytes)};
    }
    const std::string version = sampleVersionOf(settings.assetVersion);
    writeUpdateFolder(context, settings.updateSampleDir, manifestText(settings, version, files),
                      version, changes.files);
}

}  // namespace quibo::baker
