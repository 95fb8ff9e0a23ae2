#pragma once
// What the server client shows by itself when the server turns a request down for a reason
// the player can do something about, instead of the overlay that ends the game.

namespace quibo {

// "Too many requests, wait a moment", localized, over the running scene for a few seconds.
void showTooManyRequestsNotice();

}  // namespace quibo
