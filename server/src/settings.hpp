#pragma once
// Everything the server can be told: where to listen, where its database lives, and every
// game rule it enforces. Values come from defaults, then a JSON settings file, then flags.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quibo::server {

struct SpecialPack {
    std::string code;
    std::string startDate;
    std::string endDate;
};

// The baked shop table of the build the server comes from.
std::string defaultShopTablePath();
// The baked "data" folder of that build: the stage table, the story files, the texts.
std::string defaultGameDataDir();

struct Settings {
    std::string bindAddress = "127.0.0.1";
    int port = 8080;
    std::string databasePath;  // empty: the user's data folder
    std::string shopTablePath = defaultShopTablePath();
    // When set, the bound port is written there once listening (for port 0).
    std::string portFile;
    bool accessLog = true;

    int bulbChargeSeconds = 300;
    int bulbRegenerationCap = 5;
    // The old shared auto-login pass code, accepted for every account. Empty (the default)
    // switches it off; each account's own token works either way.
    std::string autoLoginCode;
    // The folder of update files served under /update/; empty: not served.
    std::string updateDir;
    std::optional<SpecialPack> specialPack;
    // Extra names PLUS_ITEM accepts for each item, beside the ones the baked texts give (for
    // an older game build whose texts differ).
    std::array<std::vector<std::string>, 4> itemNames{};
    // The stage table, the story files and the texts PLUS_ITEM names come from.
    std::string gameDataDir = defaultGameDataDir();

    // A session not used for this many days ends.
    int sessionDays = 30;
    // Accepts requests without a session and play results as they come, as the old protocol
    // did. Only for a network where every client is trusted.
    bool trustedNetwork = false;

    // argon2id cost; never below OWASP's minimum (19 MiB, 2 passes).
    std::uint32_t hashMemoryKiB = 19 * 1024;
    std::uint32_t hashPasses = 2;
    int hashThreads = 2;
    int hashQueueLimit = 64;

    // Threads that read, parse and write HTTP; the rules themselves run on one thread apart.
    int ioThreads = 2;

    // Failed log-ins: after this many in a row, each further attempt waits a growing delay.
    int loginFreeAttempts = 3;
    int loginBaseDelaySeconds = 2;
    int loginMaxDelaySeconds = 900;
    // Failed log-ins one address may make across all accounts in a quarter of an hour.
    int loginAddressFailures = 30;
    // Per address: ID_CHECK and NICKNAME_CHECK together, and SIGNUP and GUEST_LOGIN together.
    int checksPerMinute = 60;
    int newAccountsPerHour = 20;

    std::size_t maxRequestBytes = 8 * 1024;
    int idleTimeoutSeconds = 30;
    // A connection that has not sent a whole first request by then is closed: silent sockets
    // are what a descriptor flood is made of.
    int firstRequestTimeoutSeconds = 5;
    // Open connections at most (0: the descriptor limit less a reserve) and per peer address;
    // a connection over either is closed as soon as it is accepted.
    int maxConnections = 0;
    int maxConnectionsPerAddress = 128;

    // Once the write-ahead log holds this many bytes, the game thread checkpoints it back into
    // the database and truncates it between two batches; also the size SQLite trims it to.
    std::int64_t walCheckpointBytes = 16 * 1024 * 1024;
    // How long a batch waits for a database that another process holds locked.
    int busyTimeoutMs = 2000;
    // Where SIGUSR1 writes a consistent copy of the database (empty: beside it, ".backup").
    std::string backupPath;
    // Tests only: the clock stands still and moves only through POST /test/advance_clock.
    bool testClock = false;
};

inline constexpr std::uint32_t kMinHashMemoryKiB = 19 * 1024;
inline constexpr std::uint32_t kMinHashPasses = 2;

struct SettingsResult {
    std::optional<Settings> settings;
    std::string error;  // why loading failed
    bool helpShown = false;
};

// Reads `--config FILE` (if given) and then every other flag over it.
SettingsResult loadSettings(int argc, char** argv);

// The default database file: $XDG_DATA_HOME/quibo/server.db, else ~/.local/share/quibo/server.db.
std::string defaultDatabasePath();

}  // namespace quibo::server
