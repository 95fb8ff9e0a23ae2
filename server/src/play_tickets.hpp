#pragma once
// Plays the server can vouch for. Spending a bulb opens a ticket for one play; the next
// STAGE_CLEAR must hold one and closes it; a closed ticket of a cleared stage allows one prize
// of the card game. The items used while a ticket is open raise what its score may reach.
//
// Tickets live in memory, so the frequent requests write nothing for them; a graceful stop
// stores them and the next start takes them back, so a restart between a bulb and its clear (or
// a clear and its prize) loses no play. A crash loses the plays in progress. A ticket unused for
// `kTicketDays` ends: no play is paused that long.

#include <cstdint>
#include <unordered_map>

#include "game_clock.hpp"
#include "game_tables.hpp"
#include "storage.hpp"

namespace quibo::server {

class PlayTickets {
  public:
    static constexpr std::int64_t kTicketDays = 7;

    explicit PlayTickets(const GameClock& clock) : clock_(clock) {}

    // Takes back the tickets a graceful stop stored, and clears them from storage (a crash
    // later must not bring back plays that have ended since).
    void load(Storage& storage);
    // Stores every ticket that has not ended, in one transaction; false when that failed.
    bool keep(Storage& storage) const;

    // A new play: any ticket before it (and a prize not yet taken) is replaced.
    void open(std::int64_t accountId);
    bool isOpen(std::int64_t accountId) const;
    // Items used in the open play; nothing outside one.
    void usedItem(std::int64_t accountId, int item);
    PlayItems items(std::int64_t accountId) const;
    // The open play was cleared: the ticket closes and one prize becomes due.
    void cleared(std::int64_t accountId);
    // Takes the prize when one is due.
    bool takePrize(std::int64_t accountId);

  private:
    bool ended(const StoredTicket& ticket) const;
    // The account's ticket while it lasts; null otherwise.
    const StoredTicket* current(std::int64_t accountId) const;

    const GameClock& clock_;
    std::unordered_map<std::int64_t, StoredTicket> tickets_;
};

}  // namespace quibo::server
