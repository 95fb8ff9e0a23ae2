// Particle effects of the board. Every removal asks for one per block: the file is read and
// parsed once, later effects start from the kept description.

#include "stage/game_scene.hpp"

namespace quibo {

kite::Ptr<kite::ParticleSystem> GameScene::makeEffect(const std::string& plistName) {
    auto found = effectConfigs.find(plistName);
    if (found == effectConfigs.end()) {
        kite::Ptr<kite::ParticleSystem> first = kite::ParticleSystem::create(plistName);
        std::optional<kite::ParticleConfig> config;
        if (first) {
            config = first->config();
        }
        found = effectConfigs.emplace(plistName, std::move(config)).first;
    }
    if (!found->second) {
        return nullptr;
    }
    return kite::ParticleSystem::create(*found->second);
}

}  // namespace quibo
