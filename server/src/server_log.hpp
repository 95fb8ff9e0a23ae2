#pragma once
// The server's log: one line per call on stderr, stamped with UTC time. Callers never pass a
// query string, a password or a pass code.

namespace quibo::server {

[[gnu::format(printf, 1, 2)]] void serverLog(const char* format, ...);

}  // namespace quibo::server
