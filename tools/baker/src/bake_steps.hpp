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

}  // namespace quibo::baker
