#pragma once
// Plays the server can vouch for. Spending a bulb opens a ticket for one play; the next
// STAGE_CLEAR must hold one and closes it; a closed ticket of a cleared stage allows one prize
// of the card game. The items used while a ticket is open raise what its score may reach.
//
// Tickets are kept in the database, written in the batch of the request that changes them, so
// a restart between a bulb and its clear (or a clear and its prize) loses no play. A ticket
// left unused for `kTicketDays` ends: no play is paused that long, and the table stays small.

#include <cstdint>
#include <optional>

#include "game_clock.hpp"
#include "game_tables.hpp"
#include "storage.hpp"

namespace quibo::server {

class PlayTickets {
  public:
    static constexpr std::int64_t kTicketDays = 7;

    PlayTickets(Storage& storage, const GameClock& clock) : storage_(storage), clock_(clock) {}

    // Removes the tickets that have ended; once at start.
    StoreStatus removeEnded();

    // A new play: any ticket before it (and a prize not yet taken) is replaced.
    StoreStatus open(std::int64_t accountId);
    bool isOpen(std::int64_t accountId);
    // Items used in the open play; nothing outside one.
    StoreStatus usedItem(std::int64_t accountId, int item);
    PlayItems items(std::int64_t accountId);
    // The open play was cleared: the ticket closes and one prize becomes due.
    StoreStatus cleared(std::int64_t accountId);
    // Takes the prize when one is due; Failed when the database could not be written.
    StoreStatus takePrize(std::int64_t accountId, bool& taken);

  private:
    // The account's ticket while it lasts.
    std::optional<StoredTicket> current(std::int64_t accountId);

    Storage& storage_;
    const GameClock& clock_;
};

}  // namespace quibo::server
