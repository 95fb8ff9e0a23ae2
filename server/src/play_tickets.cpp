/*
 * Keeps at most one ticket per account in a map and moves it from open play to prize due to gone.
 * Expiry is judged at reading time through current(), so an old ticket counts as absent even while
 * its entry remains. Storage is touched only by load and keep.
 */
#include "play_tickets.hpp"

#include <vector>

#include "server_log.hpp"

namespace quibo::server {
namespace {

constexpr std::int64_t kTicketSeconds = PlayTickets::kTicketDays * 86400;

}  // namespace

bool PlayTickets::ended(const StoredTicket& ticket) const {
    // A ticket exactly 604800 seconds old still counts; one second more ends it.
    return clock_.now() - ticket.since > kTicketSeconds;
}

void PlayTickets::load(Storage& storage) {
    storage.forEachTicket([this](const StoredTicket& ticket) {
        if (!ended(ticket)) {
            tickets_[ticket.accountId] = ticket;
        }
    });
    // Even when clearing fails, the tickets already read stay usable in memory.
    if (!storage.begin() || storage.deleteAllTickets() != StoreStatus::Ok || !storage.commit()) {
        serverLog("warning: the stored play tickets could not be cleared");
    }
    serverLog("play tickets taken back: %zu", tickets_.size());
}

bool PlayTickets::keep(Storage& storage) const {
    if (!storage.begin()) {
        return false;
    }
    bool written = storage.deleteAllTickets() == StoreStatus::Ok;
    for (const auto& [accountId, ticket] : tickets_) {
        // Ended tickets are skipped without counting as failures; after a real failure no further
        // save is tried.
        written = written && (ended(ticket) || storage.saveTicket(ticket) == StoreStatus::Ok);
    }
    return storage.commit() && written;
}

// The pointer leads into the map, so it must not be used after that entry is erased.
const StoredTicket* PlayTickets::current(std::int64_t accountId) const {
    const auto found = tickets_.find(accountId);
    return found != tickets_.end() && !ended(found->second) ? &found->second : nullptr;
}

void PlayTickets::open(std::int64_t accountId) {
    StoredTicket ticket;
    ticket.accountId = accountId;
    ticket.open = true;
    ticket.since = clock_.now();
    tickets_[accountId] = ticket;
}

bool PlayTickets::isOpen(std::int64_t accountId) const {
    const StoredTicket* ticket = current(accountId);
    return ticket != nullptr && ticket->open;
}

void PlayTickets::usedItem(std::int64_t accountId, int item) {
    if (!isOpen(accountId) || item < 0 || item >= kItemKinds) {
        return;
    }
    // The isOpen check above ensures the entry exists, so the lookup can't create one.
    ++tickets_[accountId].itemsUsed[static_cast<std::size_t>(item)];
}

PlayItems PlayTickets::items(std::int64_t accountId) const {
    const StoredTicket* ticket = current(accountId);
    if (ticket == nullptr || !ticket->open) {
        return {};
    }
    const auto& used = ticket->itemsUsed;
    return PlayItems{used[0], used[1], used[2], used[3]};
}

// Nothing here checks for an open play, so callers must ask isOpen first. The new `since` gives
// the prize its own seven days.
void PlayTickets::cleared(std::int64_t accountId) {
    StoredTicket ticket;
    ticket.accountId = accountId;
    ticket.prizeDue = true;
    ticket.since = clock_.now();
    tickets_[accountId] = ticket;
}

bool PlayTickets::takePrize(std::int64_t accountId) {
    const StoredTicket* ticket = current(accountId);
    if (ticket == nullptr || !ticket->prizeDue) {
        return false;
    }
    // Erasing the ticket makes a second call return false, so one clear yields one prize.
    tickets_.erase(accountId);
    return true;
}

}  // namespace quibo::server
