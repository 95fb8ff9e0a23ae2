/*
 * Runs the encoder as a child process, waits for it, and moves its finished output into place.
 */
#include "mp3_encoder.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <system_error>

extern char** environ;

namespace quibo::baker {

bool encodeMp3(const std::filesystem::path& lame, const std::filesystem::path& wav,
               const std::filesystem::path& mp3, std::string& problem) {
    std::filesystem::path temp = mp3;
    temp += ".baking";
    std::string program = lame.string();
    std::string in = wav.string();
    std::string out = temp.string();
    std::string quiet = "--quiet";
    std::string mode = "-m";
    std::string mono = "m";
    std::string rate = "-b";
    std::string kbps = "96";
    // The pointers refer to the strings above, which must stay alive and unchanged until
    // posix_spawn returns. The list must end in null.
    std::array<char*, 9> argv{program.data(), quiet.data(), mode.data(), mono.data(), rate.data(),
                              kbps.data(),    in.data(),    out.data(),  nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        problem = "cannot start " + program;
        return false;
    }
    int status = 0;
    // A program that cannot be executed may only show up here, as exit status 127.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        problem = program + " failed on " + in;
        return false;
    }
    std::error_code ec;
    // The temporary lies beside the target, so the rename stays within one directory and readers
    // see no half-encoded file.
    std::filesystem::rename(temp, mp3, ec);
    if (ec) {
        problem = "cannot place " + mp3.string();
        return false;
    }
    return true;
}

}  // namespace quibo::baker
