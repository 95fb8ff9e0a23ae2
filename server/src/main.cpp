// quibo_server: the reference game server. See docs/server.md.

#include <cstdio>

#include "server_app.hpp"
#include "server_log.hpp"
#include "settings.hpp"

// Loads the settings and runs the server, whose result becomes the exit code; shown help exits
// with 0, unusable settings with 2.
int main(int argc, char** argv) {
    const auto loaded = quibo::server::loadSettings(argc, argv);
    if (loaded.helpShown) {
        return 0;
    }
    if (!loaded.settings) {
        quibo::server::serverLog("error: %s", loaded.error.c_str());
        return 2;
    }
    return quibo::server::runServer(*loaded.settings);
}
