// What the shipped program costs in a real window, next to a bare SDL2 window measured in the
// same run: idle CPU on the language screen and in a stage, resident memory, and the time from
// exec to the first screen drawn with all its pictures. Each program runs alone, one after the
// other; the figures are medians over the runs.
//
//   resource_bench [--quick] [--runs N] [--settle S] [--measure S] [--quibo PATH] [--bare PATH]
//
// Without $DISPLAY it starts an Xvfb of its own (and skips, saying so, when there is none).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "display.hpp"

namespace {

using std::chrono::milliseconds;

// These texts must match what the programs print, letter for letter: a changed message in a
// program shows up here as a first screen that never came.
constexpr std::string_view kGameMarker = "first complete frame presented";
constexpr std::string_view kBareMarker = "bare window: first frame presented";
constexpr milliseconds kFirstScreenTimeout{30000};

struct Options {
    int runs = 5;
    double settleSeconds = 3.0;       // after the first screen, before measuring
    double stageSettleSeconds = 8.0;  // a stage opens after the loading screen
    double measureSeconds = 5.0;
    // The default paths are macros that the build has to define as string literals.
    std::string game = QUIBO_BENCH_GAME;
    std::string bare = QUIBO_BENCH_BARE;
};

struct Subject {
    // Not owned; the list built in subjects() points these at string literals.
    const char* name;
    std::vector<std::string> argv;
    std::string marker;
    // Chooses the longer settling time, since a stage has a loading screen to get through first.
    bool stage;
};

// One program's figures in one run.
struct Figures {
    double cpuPercent = 0.0;
    double residentMiB = 0.0;
    double peakMiB = 0.0;
    double firstScreenMs = 0.0;
    std::string renderer;  // the engine's line naming the renderer it chose
};

void sleepSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Starts one program, waits for its marker, lets it settle, then samples the process at both ends
// of the measuring time. Any failure prints the reason, with the program's last lines once it has
// started, and gives no figures at all rather than partial ones.
std::optional<Figures> measure(const Subject& subject, const Options& options) {
    std::string error;
    auto child = bench::ChildProcess::start(subject.argv, subject.marker, error);
    if (!child) {
        std::fprintf(stderr, "resource_bench: %s\n", error.c_str());
        return std::nullopt;
    }
    if (!child->waitForMarker(kFirstScreenTimeout)) {
        std::fprintf(stderr,
                     "resource_bench: %s never showed its first screen; its last lines:\n%s",
                     subject.name, child->tail().c_str());
        return std::nullopt;
    }
    sleepSeconds(subject.stage ? options.stageSettleSeconds : options.settleSeconds);
    const auto before = bench::sampleProcess(child->pid());
    // The clock is read right after the first sample and again right after the second, so the
    // divisor is the time that really passed, including any oversleeping, and not the requested
    // number of seconds.
    const auto from = std::chrono::steady_clock::now();
    sleepSeconds(options.measureSeconds);
    const auto after = bench::sampleProcess(child->pid());
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - from;
    // A program that ended in between has no usable figures: a sample can be missing, or the
    // process can have gone just after the second one.
    if (!before || !after || !child->running()) {
        std::fprintf(stderr, "resource_bench: %s ended while measured; its last lines:\n%s",
                     subject.name, child->tail().c_str());
        return std::nullopt;
    }
    Figures figures;
    // CPU time over wall time: 0.1 s of CPU in 5.0 s of wall time gives 2 %. A program busy on
    // several threads can exceed 100 %.
    figures.cpuPercent = (after->cpuSeconds - before->cpuSeconds) / wall.count() * 100.0;
    // Memory is taken from the second sample, so it describes the settled program at the end of
    // the measuring time.
    figures.residentMiB = static_cast<double>(after->residentKiB) / 1024.0;
    figures.peakMiB = static_cast<double>(after->peakResidentKiB) / 1024.0;
    figures.firstScreenMs = child->markerMilliseconds().value_or(0.0);
    const std::string chosen = child->lineWith("renderer: using ");
    // Keeps what follows "using ", which is 6 characters long; "renderer: using abc" gives "abc".
    // Without such a line the name stays empty and the report goes on.
    figures.renderer = chosen.empty() ? "" : chosen.substr(chosen.find("using ") + 6);
    return figures;
}

// Whether this build's launcher knows --offline: a stage then opens without a game server.
bool gameHasOffline(const std::string& game) {
    std::string error;
    auto help = bench::ChildProcess::start({game, "--help"}, "--offline", error);
    // The option's own name serves as the marker: it turns up in the output only if the help text
    // mentions it. A program that cannot be started counts as not having the option.
    return help && help->waitForMarker(milliseconds(5000));
}

// Builds the programs to measure in the order they run and are reported. The game is started once
// here with --help, before anything is timed, to settle which arguments the stages get.
std::vector<Subject> subjects(const Options& options) {
    std::vector<std::string> stage = {options.game, "--language", "en"};
    if (gameHasOffline(options.game)) {
        stage.emplace_back("--offline");
    }
    auto withStage = [&stage](const char* number) {
        // Works on a copy, so the two stages share the common arguments without seeing each
        // other's --stage.
        std::vector<std::string> argv = stage;
        argv.insert(argv.end(), {"--stage", number});
        return argv;
    };
    const std::string game(kGameMarker);
    return {
        {"bare SDL2 window", {options.bare}, std::string(kBareMarker), false},
        {"language screen", {options.game}, game, false},
        {"stage 12 (moves, tutorial page)", withStage("12"), game, true},
        {"stage 13 (time gauge runs)", withStage("13"), game, true},
    };
}

// Takes its values by copy because sorting reorders them. An odd count gives the middle value, an
// even one the mean of the two middle values: {10, 1, 3, 2} sorts to {1, 2, 3, 10} and gives 2.5.
// An empty list gives 0.
double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

// One program's figures over the runs. The four lists grow together, one entry per run, and each
// gets its own median, so the medians in a report row may come from different runs.
struct Column {
    std::vector<double> cpu, resident, peak, first;
    void add(const Figures& f) {
        cpu.push_back(f.cpuPercent);
        resident.push_back(f.residentMiB);
        peak.push_back(f.peakMiB);
        first.push_back(f.firstScreenMs);
    }
};

void printReport(const std::vector<Subject>& list, const std::vector<Column>& columns,
                 const Options& options) {
    std::printf(
        "\nresource_bench: median of %d run(s), %.1f s measured after %.1f s (stages "
        "%.1f s) of settling\n\n",
        options.runs, options.measureSeconds, options.settleSeconds, options.stageSettleSeconds);
    std::printf("%-34s %10s %12s %12s %14s\n", "program", "idle CPU %", "VmRSS MiB", "VmHWM MiB",
                "first screen ms");
    // Row i pairs list[i] with columns[i], so both vectors must have the same length and order.
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::printf("%-34s %10.1f %12.1f %12.1f %14.0f\n", list[i].name, median(columns[i].cpu),
                    median(columns[i].resident), median(columns[i].peak), median(columns[i].first));
    }
    std::printf(
        "\naims: idle CPU below 2 %% on a still screen and below 30 %% in a stage whose "
        "gauge runs;\n      first screen within 150 ms; at most 68 MiB on the language "
        "screen and 102 MiB in a stage\n");
}

bool parseNumber(const char* text, double low, double& out) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // Rejects text without a number, trailing characters such as "5s", and values below `low`. The
    // comparison is negated so that NaN, for which every comparison is false, is rejected as well.
    // `out` is left untouched on failure.
    if (end == text || *end != '\0' || !(value >= low)) {
        return false;
    }
    out = value;
    return true;
}

// False (with a message) when the command line is not understood.
bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        // Options apply from left to right, so "--quick --runs 3" makes three runs while "--runs 3
        // --quick" makes one.
        if (option == "--quick") {
            options.runs = 1;
            options.settleSeconds = 0.5;
            options.stageSettleSeconds = 4.0;
            options.measureSeconds = 1.0;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "resource_bench: %s needs a value\n", argv[i]);
            return false;
        }
        // From here on `i` stands on the value, which is why the error message below takes the
        // option's name from argv[i - 1].
        const char* value = argv[++i];
        double number = 0.0;
        bool ok = true;
        if (option == "--runs") {
            ok = parseNumber(value, 1.0, number);
            // A fraction is cut off: 2.7 makes 2 runs. A rejected value leaves 0 here, but then
            // parsing fails and the runs never start.
            options.runs = static_cast<int>(number);
        } else if (option == "--settle") {
            ok = parseNumber(value, 0.0, options.settleSeconds);
            // Only ever raises the stage's time: "--settle 10" lifts it from 8 to 10 seconds,
            // while "--settle 1" leaves it at 8.
            options.stageSettleSeconds =
                std::max(options.stageSettleSeconds, options.settleSeconds);
        } else if (option == "--measure") {
            // The lower bound keeps the divisor of the CPU share well away from zero.
            ok = parseNumber(value, 0.1, options.measureSeconds);
        } else if (option == "--quibo") {
            options.game = value;
        } else if (option == "--bare") {
            options.bare = value;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "resource_bench: bad option %s %s\n", argv[i - 1], value);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: resource_bench [--quick] [--runs N] [--settle S] [--measure S] "
                     "[--quibo PATH] [--bare PATH]\n");
        return 2;
    }
    std::string why;
    // Must stay in scope until the last measurement is done, because an Xvfb started here is
    // stopped when this goes away.
    const auto display = bench::Display::open(why);
    if (!display) {
        std::printf("resource_bench: skipped: %s\n", why.c_str());
        // A machine without a display counts as skipped, not failed, hence the exit code 0. Bad
        // options give 2 and a failed measurement gives 1.
        return 0;
    }
    std::printf("resource_bench: display %s%s\n", display->name().c_str(),
                display->ownServer() ? " (an Xvfb of its own)" : "");
    const std::vector<Subject> list = subjects(options);
    std::vector<Column> columns(list.size());
    // Runs are the outer loop, so a slow spell of the machine touches several programs a little
    // instead of all the runs of one.
    for (int run = 0; run < options.runs; ++run) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::optional<Figures> figures = measure(list[i], options);
            if (!figures) {
                // One failed measurement ends the whole benchmark without a report, so the medians
                // always cover the full number of runs.
                return 1;
            }
            std::printf(
                "run %d, %-34s CPU %6.1f %%  VmRSS %6.1f MiB  VmHWM %6.1f MiB  first "
                "screen %5.0f ms  %s\n",
                run + 1, list[i].name, figures->cpuPercent, figures->residentMiB, figures->peakMiB,
                figures->firstScreenMs, figures->renderer.c_str());
            // Shows each result at once even when the output goes to a pipe or a file, where it
            // would otherwise sit in the buffer.
            std::fflush(stdout);
            columns[i].add(*figures);
        }
    }
    printReport(list, columns, options);
    return 0;
}
