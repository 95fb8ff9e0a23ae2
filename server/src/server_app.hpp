#pragma once
// The whole server put together: storage, shop table, hash pool, rules and HTTP, run until
// SIGTERM or SIGINT, then a graceful stop. Returns the process exit code.

#include "settings.hpp"

namespace quibo::server {

int runServer(const Settings& settings);

}  // namespace quibo::server
