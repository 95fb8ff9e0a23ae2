#pragma once
// A consistent copy of the live database, made while the server keeps serving: SQLite's
// VACUUM INTO on a connection of its own, on a thread of its own. It reads one snapshot, so
// the copy holds every batch committed before it started and nothing half-written; writers go
// on meanwhile (WAL), only the log's truncation waits until the copy is done.

#include <atomic>
#include <string>
#include <thread>

namespace quibo::server {

// Writes the copy to `target` (through `target`.tmp, renamed into place once complete, so a
// reader never finds half a copy); false with `error` set.
bool writeBackup(const std::string& database, const std::string& target, std::string& error);

// One backup at a time, started from the game loop (on SIGUSR1); joined when it goes away.
class BackupRunner {
  public:
    BackupRunner(std::string database, std::string target);
    ~BackupRunner();
    BackupRunner(const BackupRunner&) = delete;
    BackupRunner& operator=(const BackupRunner&) = delete;

    // Starts a copy unless one is under way (then only logs that it is).
    void start();

  private:
    std::string database_;
    std::string target_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace quibo::server
