#pragma once
// The server's record of the player, as the log-in, guest log-in, sign-up and reset replies
// carry it, copied into the game's own record of the player.

#include <string>

namespace quibo {

// Fills the shared game data from the reply text: items, bulbs, nickname, ID, progress, the
// played and guest flags and the stars; stores the ID and the guest flag in the settings and
// hands the bulb members to the bulb countdown. A text that is not a JSON object changes
// nothing and logs one line that shows none of it.
void applyUserRecord(const std::string& replyText);

}  // namespace quibo
