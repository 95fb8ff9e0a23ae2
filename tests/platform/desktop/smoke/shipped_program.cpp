// The shipped program itself, headless on a stage, against the real reference server: it ends
// by itself with success, writes a picture of its window that shows a screen (not one flat
// colour), and asks for no asset the baked tree does not have.

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "launch_args.hpp"
#include "server_process.hpp"
#include "temp_dir.hpp"

extern char** environ;

namespace quibo {
namespace {

namespace fs = std::filesystem;

// 240 frames keep the game's pace (four seconds); a run far beyond that has hung.
constexpr auto kRunLimit = std::chrono::seconds(120);

struct ProgramRun {
    bool finished = false;
    int status = 0;
};

// The program with these arguments and extra environment; its output goes to `log`.
ProgramRun runProgram(const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env, const fs::path& log) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string line = *entry;
        if (!env.contains(line.substr(0, line.find('=')))) {
            environment.push_back(line);
        }
    }
    for (const auto& [name, value] : env) {
        environment.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& line : environment) {
        envp.push_back(line.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& arg : copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ProgramRun run;
    if (spawned != 0) {
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &run.status, WNOHANG) == pid) {
            run.finished = true;
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &run.status, 0);
    return run;
}

using Surface = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

Surface readPicture(const fs::path& png) {
    Surface loaded(IMG_Load(png.c_str()), SDL_FreeSurface);
    if (!loaded) {
        return {nullptr, SDL_FreeSurface};
    }
    return {SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface};
}

// The share of the picture's pixels that have its most common colour.
double largestColourShare(const SDL_Surface& picture) {
    std::map<std::uint32_t, int> counts;
    for (int y = 0; y < picture.h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(picture.pixels) + y * picture.pitch;
        for (int x = 0; x < picture.w; ++x) {
            const std::uint8_t* p = row + x * 4;
            ++counts[static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2])];
        }
    }
    int largest = 0;
    for (const auto& [colour, count] : counts) {
        largest = std::max(largest, count);
    }
    return static_cast<double>(largest) / (static_cast<double>(picture.w) * picture.h);
}

TEST(ShippedProgram, PlaysAStageHeadlessAgainstTheServer) {
    server::testing::ServerProcess server;
    ASSERT_TRUE(server.start()) << server.log();
    const test::TempDir folder;
    const fs::path shot = folder.path() / "out.png";
    const fs::path log = folder.path() / "quibo.log";
    const ProgramRun run =
        runProgram({QUIBO_DESKTOP_BINARY, "--headless", "--language", "en", "--stage", "12",
                    "--frames", "240", "--screenshot", shot.string()},
                   {{"QUIBO_SERVER_URL", "http://127.0.0.1:" + std::to_string(server.port())},
                    // The player's settings and progress go to a folder of the test's own.
                    {"XDG_DATA_HOME", (folder.path() / "data").string()},
                    {"SDL_AUDIODRIVER", "dummy"}},
                   log);
    const std::string output = test::slurp(log);
    ASSERT_TRUE(run.finished) << "still running after " << kRunLimit.count() << " s\n" << output;
    ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status << "\n" << output;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << output;

    // Everything the engine and the program say when an asset is not there.
    for (const char* missing : {"missing asset", "cannot load picture", "no sprite frame named",
                                "cannot read the file", "cannot read:"}) {
        EXPECT_EQ(output.find(missing), std::string::npos) << output;
    }

    ASSERT_TRUE(fs::exists(shot)) << output;
    const Surface picture = readPicture(shot);
    ASSERT_NE(picture, nullptr) << IMG_GetError();
    const DesktopArgs defaults;
    EXPECT_EQ(picture->w, defaults.windowWidth);
    EXPECT_EQ(picture->h, defaults.windowHeight);
    EXPECT_LT(largestColourShare(*picture), 0.9) << "the picture is (nearly) one flat colour";
}

}  // namespace
}  // namespace quibo
