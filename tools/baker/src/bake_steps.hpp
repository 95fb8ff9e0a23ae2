#pragma once
// The baking steps, in the order the bake runs them: the files others refer to first
// (fonts, pictures, sounds), then what refers to them (tables, lists, texts, scene files).

#include "bake_context.hpp"

namespace quibo::baker {

void bakeFonts(BakeContext& context);
void bakePictures(BakeContext& context);
void bakeSheets(BakeContext& context);
void bakeSounds(BakeContext& context);
void bakeBoards(BakeContext& context);
void bakeTables(BakeContext& context);
void bakeFileNameLists(BakeContext& context);
void bakeLocalization(BakeContext& context);
void bakeParticles(BakeContext& context);
void bakeScenes(BakeContext& context);
// Checked before anything is baked: the asset version and the update address.
bool checkUpdateSettings(const BakeSettings& settings, Diagnostics& diagnostics);
// Last, over everything baked: the shipped asset manifest and the update folders.
void bakeUpdateManifests(BakeContext& context);

}  // namespace quibo::baker
