#include "play_tickets.hpp"

namespace quibo::server {
namespace {

constexpr std::int64_t kTicketSeconds = PlayTickets::kTicketDays * 86400;

}  // namespace

StoreStatus PlayTickets::removeEnded() {
    return storage_.deleteTicketsBefore(clock_.now() - kTicketSeconds);
}

std::optional<StoredTicket> PlayTickets::current(std::int64_t accountId) {
    auto ticket = storage_.ticket(accountId);
    if (ticket && clock_.now() - ticket->since > kTicketSeconds) {
        return std::nullopt;
    }
    return ticket;
}

StoreStatus PlayTickets::open(std::int64_t accountId) {
    StoredTicket ticket;
    ticket.accountId = accountId;
    ticket.open = true;
    ticket.since = clock_.now();
    return storage_.saveTicket(ticket);
}

bool PlayTickets::isOpen(std::int64_t accountId) {
    const auto ticket = current(accountId);
    return ticket && ticket->open;
}

StoreStatus PlayTickets::usedItem(std::int64_t accountId, int item) {
    auto ticket = current(accountId);
    if (!ticket || !ticket->open || item < 0 || item >= kItemKinds) {
        return StoreStatus::Ok;
    }
    ++ticket->itemsUsed[static_cast<std::size_t>(item)];
    return storage_.saveTicket(*ticket);
}

PlayItems PlayTickets::items(std::int64_t accountId) {
    const auto ticket = current(accountId);
    if (!ticket || !ticket->open) {
        return {};
    }
    const auto& used = ticket->itemsUsed;
    return PlayItems{used[0], used[1], used[2], used[3]};
}

StoreStatus PlayTickets::cleared(std::int64_t accountId) {
    StoredTicket ticket;
    ticket.accountId = accountId;
    ticket.prizeDue = true;
    ticket.since = clock_.now();
    return storage_.saveTicket(ticket);
}

StoreStatus PlayTickets::takePrize(std::int64_t accountId, bool& taken) {
    const auto ticket = current(accountId);
    taken = ticket && ticket->prizeDue;
    return taken ? storage_.deleteTicket(accountId) : StoreStatus::Ok;
}

}  // namespace quibo::server
