#include "bake.hpp"

#include "bake_steps.hpp"
#include "png_writer.hpp"

namespace quibo::baker {

BakeResult bake(const BakeSettings& settings) {
    Diagnostics diagnostics;
    OutputTree out(settings.outputDir);
    BakeContext context{settings, out, diagnostics};
    setPngCompression(settings.fastPng ? PngCompression::Fast : PngCompression::Shipped);
    if (!checkUpdateSettings(settings, diagnostics)) {
        return {diagnostics.all(), 0, 0};
    }
    bakeFonts(context);
    bakePictures(context);
    bakeSheets(context);
    bakeSounds(context);
    bakeBoards(context);
    bakeTables(context);
    bakeFileNameLists(context);
    bakeLocalization(context);
    // Particles and scene files are checked against what was baked; after a fault elsewhere that
    // check would only repeat it as missing assets.
    if (diagnostics.ok()) {
        bakeParticles(context);
        bakeScenes(context);
    }
    if (diagnostics.ok()) {
        bakeUpdateManifests(context);
    }
    // A failed bake leaves the previous tree alone rather than pruning half of it.
    if (diagnostics.ok()) {
        out.finish(diagnostics);
    }
    return {diagnostics.all(), out.writtenCount(), out.unchangedCount()};
}

}  // namespace quibo::baker
