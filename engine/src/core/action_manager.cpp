#include <algorithm>

#include "kite/base/log.hpp"
#include "kite/core/action.hpp"
#include "kite/core/node.hpp"

namespace kite {
namespace {

std::size_t countLive(const std::vector<Ptr<Action>>& list, const int* tag) {
    std::size_t count = 0;
    for (const auto& action : list) {
        if (action && (tag == nullptr || action->getTag() == *tag)) {
            ++count;
        }
    }
    return count;
}

}  // namespace

ActionManager::~ActionManager() {
    // Lists first, while every target is still held, so no node dies with a half-cleared list.
    for (auto& node : targets_) {
        node->actionList().clear();
        node->registeredWithActionManager() = false;
    }
    retired_.clear();
    dying_.clear();
    dropped_.clear();
    targets_.clear();
}

void ActionManager::addAction(const Ptr<Action>& action, Node* target) {
    if (!action || target == nullptr) {
        return;
    }
    if (action->getTarget() != nullptr) {
        // One instance carries one run's state; a second run needs a clone().
        log("ActionManager: action is already running on a node; run a clone instead");
        return;
    }
    if (!target->registeredWithActionManager()) {
        target->registeredWithActionManager() = true;
        targets_.emplace_back(target);
    }
    action->addedInFrame_ = updating_ ? frame_ : 0;
    target->actionList().push_back(action);
    action->startWithTarget(target);
}

void ActionManager::retire(std::vector<Ptr<Action>>& list, std::size_t index) {
    Ptr<Action> action = std::move(list[index]);
    list[index].reset();
    dirty_ = true;
    Action::stopAndDetach(*action);
    retired_.push_back(std::move(action));
}

void ActionManager::removeAction(Action* action) {
    if (action == nullptr || action->getTarget() == nullptr) {
        return;
    }
    auto& list = action->getTarget()->actionList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == action) {
            retire(list, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (target == nullptr) {
        return;
    }
    auto& list = target->actionList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i]) {
            retire(list, i);
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (target == nullptr) {
        return;
    }
    auto& list = target->actionList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] && list[i]->getTag() == tag) {
            retire(list, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (target == nullptr) {
        return;
    }
    auto& list = target->actionList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] && list[i]->getTag() == tag) {
            retire(list, i);
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (target == nullptr) {
        return nullptr;
    }
    for (const auto& action : target->actionList()) {
        if (action && action->getTag() == tag) {
            return action.get();
        }
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActions(const Node* target) const {
    return target == nullptr ? 0 : countLive(target->actionList(), nullptr);
}

std::size_t ActionManager::getNumberOfRunningActionsByTag(const Node* target, int tag) const {
    return target == nullptr ? 0 : countLive(target->actionList(), &tag);
}

std::size_t ActionManager::targetCount() const {
    return static_cast<std::size_t>(std::count_if(
        targets_.begin(), targets_.end(),
        [](const Ptr<Node>& node) { return countLive(node->actionList(), nullptr) > 0; }));
}

void ActionManager::update(double dt) {
    if (updating_) {
        return;  // a nested frame would step the same actions twice
    }
    updating_ = true;
    ++frame_;
    // Indices, not iterators: callbacks may add targets and actions while we walk.
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        Ptr<Node> node = targets_[i];
        if (node->isRunning() && !node->isPaused()) {
            stepTarget(*node, dt);
        }
    }
    updating_ = false;
    if (dirty_) {
        compact();
    }
    // Released outside any step, so a dying node or callback finds nothing half-run. What
    // they capture may stop or run actions as it dies, so the lists are swapped out first.
    retired_.swap(dying_);
    dying_.clear();
    dropped_.clear();
}

void ActionManager::stepTarget(Node& node, double dt) {
    auto& list = node.actionList();
    for (std::size_t j = 0; j < list.size(); ++j) {
        if (!list[j] || list[j]->addedInFrame_ == frame_) {
            continue;
        }
        // Held here: the step may stop this action and release every other reference.
        Ptr<Action> action = list[j];
        const double left = action->step(dt);
        if (left != Action::kRunning && j < list.size() && list[j] == action) {
            action->markDone();
            retire(list, j);
        }
        if (!node.isRunning() || node.isPaused()) {
            return;  // a callback paused or removed the node: the rest waits
        }
    }
}

void ActionManager::compact() {
    dirty_ = false;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        auto& list = targets_[i]->actionList();
        std::erase_if(list, [](const Ptr<Action>& action) { return !action; });
        if (list.empty()) {
            targets_[i]->registeredWithActionManager() = false;
            dropped_.push_back(std::move(targets_[i]));
            continue;
        }
        if (kept != i) {
            targets_[kept] = std::move(targets_[i]);
        }
        ++kept;
    }
    // Only emptied slots go here; the nodes themselves are let go once this list is settled.
    targets_.resize(kept);
}

}  // namespace kite
