#pragma once
// Pieces the land skills share across their files: where the skill's pictures go and how they
// pop up, and the start of each of the longer skills.

#include <functional>
#include <string>
#include <vector>

#include "kite/base/math.hpp"
#include "kite/base/ref.hpp"
#include "kite/core/node.hpp"
#include "kite/fx/particle_system.hpp"
#include "stage/game_scene.hpp"

namespace quibo::skill {

inline constexpr int kPictureTag = 777;
inline constexpr int kPictureZ = 20;
inline constexpr int kStopEffectTag = 123;
inline constexpr int kFirstMarkTag = 501;
inline constexpr int kSecondMarkTag = 502;
inline constexpr float kTimedSeconds = 10.0F;

// The skill button's position in the scene's space (the button lives in the layout).
kite::Vec2 buttonPosition(const GameScene& scene);

// Scale 1.5 to 1.0 in 0.3 s, wait 0.3 s, then `midway` (when given), scale back to 1.5 while
// fading out in 0.3 s, and gone.
void popUp(kite::Node& picture, std::function<void()> midway = {});
// A picture on the skill button, a child of the button a little below its centre.
kite::Node& putOnButton(GameScene& scene, const std::string& frame, int tag);
// A picture in the scene at the skill button's position.
kite::Node& putAtButton(GameScene& scene, const std::string& frame, int tag);
// A picture in the scene at the screen's centre.
kite::Node& putAtCentre(GameScene& scene, const std::string& frame);
// The use's particle effect in the scene at the skill button; nothing without one.
void burstAtButton(GameScene& scene, const kite::Ptr<kite::ParticleSystem>& burst);

// The block's matching picture laid over its sprite, as a removal shows it.
void placeMatchSprite(PuzzleBlock& block);
// Up to `wanted` different colour cells (column + 8 x row) of the visible board, drawn at
// random; all of them when the board holds fewer.
std::vector<int> drawColorCells(const GameScene& scene, int wanted);

// The starts of the skills that live in their own files.
void startSpecialLightning(GameScene& scene, const kite::Ptr<kite::ParticleSystem>& burst);
void startStop(GameScene& scene, const kite::Ptr<kite::ParticleSystem>& burst);
void startChange(GameScene& scene);
void startColorPick(GameScene& scene, const kite::Ptr<kite::ParticleSystem>& burst);
// Skills 0 and 3: a picture rising from the button, then the effect they share with an item.
void startRisingPicture(GameScene& scene, const std::string& frame,
                        const kite::Ptr<kite::ParticleSystem>& burst, std::function<void()> effect);

}  // namespace quibo::skill
