#pragma once
// Plays the server can vouch for. Spending a bulb opens a ticket for one play; the next
// STAGE_CLEAR must hold one and closes it; a closed ticket of a cleared stage allows one prize
// of the card game. The items used while a ticket is open raise what its score may reach.

#include <cstdint>
#include <unordered_map>

#include "game_tables.hpp"

namespace quibo::server {

class PlayTickets {
  public:
    void open(std::int64_t accountId) { plays_[accountId] = Play{true, false, {}}; }

    bool isOpen(std::int64_t accountId) const {
        const auto found = plays_.find(accountId);
        return found != plays_.end() && found->second.open;
    }
    // Items used in the open play; nothing outside one.
    void usedItem(std::int64_t accountId, int item) {
        const auto found = plays_.find(accountId);
        if (found == plays_.end() || !found->second.open) {
            return;
        }
        found->second.items.clocks += item == 1 ? 1 : 0;
        found->second.items.glasses += item == 2 ? 1 : 0;
    }
    PlayItems items(std::int64_t accountId) const {
        const auto found = plays_.find(accountId);
        return found != plays_.end() ? found->second.items : PlayItems{};
    }
    // The open play was cleared: the ticket closes and one prize becomes due.
    void cleared(std::int64_t accountId) { plays_[accountId] = Play{false, true, {}}; }
    // Takes the prize when one is due.
    bool takePrize(std::int64_t accountId) {
        const auto found = plays_.find(accountId);
        if (found == plays_.end() || !found->second.prizeDue) {
            return false;
        }
        plays_.erase(found);
        return true;
    }

  private:
    struct Play {
        bool open = false;
        bool prizeDue = false;
        PlayItems items;
    };
    std::unordered_map<std::int64_t, Play> plays_;
};

}  // namespace quibo::server
