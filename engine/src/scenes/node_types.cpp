/*
 * Keeps one table from type name to the function that builds such a node. The built-in types are
 * entered when the table is first asked for, and later add() calls extend or replace them.
 */
#include "node_types.hpp"

#include "json_values.hpp"
#include "kite/base/log.hpp"
#include "kite/fx/particle_system.hpp"
#include "kite/gfx/sprite.hpp"

namespace kite::scenes {
namespace {

Ptr<Node> buildSprite(const Json& desc) {
    auto sprite = Sprite::create();
    // The sprite made above stays, empty, when no usable picture is named.
    if (auto picture = assetMember(desc, "picture", "sprite")) {
        // A sprite frame of that name when a sheet has one, else the picture file.
        sprite = Sprite::create(*picture);
    }
    if (stringMember(desc, "blend").value_or("") == "additive") {
        sprite->setBlendMode(BlendMode::Additive);
    }
    return sprite;
}

Ptr<Node> buildParticle(const Json& desc) {
    auto file = assetMember(desc, "file", "particle");
    if (!file) {
        log("scene: particle node without a usable file; plain node instead");
        // Null makes the tree builder put a plain node here, which still gets its common
        // properties and children.
        return nullptr;
    }
    auto system = ParticleSystem::create(*file);
    if (system) {
        system->setAutoRemoveOnFinish(boolMember(desc, "autoRemove").value_or(false));
    }
    return system;
}

}  // namespace

NodeTypes& NodeTypes::instance() {
    static NodeTypes types;
    return types;
}

NodeTypes::NodeTypes() {
    add("node", [](const Json&) { return Node::create(); });
    add("sprite", buildSprite);
    add("particle", buildParticle);
    // Passes *this, because calling instance() while its static object is still being constructed
    // would re-enter the initialisation.
    addUiNodeTypes(*this);
}

void NodeTypes::add(std::string type, SceneReader::NodeFactory factory) {
    // A later registration under the same name replaces the earlier one, built-in types included.
    factories_.insert_or_assign(std::move(type), std::move(factory));
}

const SceneReader::NodeFactory* NodeTypes::find(std::string_view type) const {
    auto it = factories_.find(type);
    return it != factories_.end() ? &it->second : nullptr;
}

}  // namespace kite::scenes
