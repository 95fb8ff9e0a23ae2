// A fault in a source stops the bake with one message naming the file and, for tables, the
// line; nothing is written outside the asset tree and the bake never crashes.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <vector>

#include "bake_fixture.hpp"

namespace quibo::baker::testing {
namespace {

// Splits into lines without their newlines and keeps blank ones, so entry i is line i + 1 of the
// file. A final newline adds no empty entry: "a\nb\n" gives two.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

// Puts a newline after every row, the last included, which restores a file read through lines()
// when that file ended in a newline.
std::string joined(const std::vector<std::string>& rows) {
    std::string out;
    for (const auto& row : rows) {
        out += row + "\n";
    }
    return out;
}

// Keeps empty cells, so an index is the column number: "a\t\tb" gives three cells, the middle one
// empty, and a line without tabs gives one.
std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string::npos;
         tab = line.find('\t', start)) {
        out.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    out.push_back(line.substr(start));
    return out;
}

// The inverse of cells(): a tab goes before each value but the first, so no stray empty column
// appears at the end.
std::string row(const std::vector<std::string>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        out += (i == 0 ? "" : "\t") + values[i];
    }
    return out;
}

using Changes = std::vector<std::pair<std::size_t, std::string>>;

// Appends a copy of the first stage with some columns changed; the new row is line 102. A
// stage number of its own keeps the copy's other faults out of the way.
std::function<void(const fs::path&)> extraStage(Changes changes) {
    // Captures by value, because the case table is built before a test runs the edit, when the
    // arguments of extraStage() are gone.
    return [changes](const fs::path& content) {
        const fs::path file = content / "data/stage_data.tsv";
        auto rows = lines(readText(file));
        auto stage = cells(rows[1]);
        // Set before the changes are applied, so a case can still override it: StageNumberTwice
        // puts "0" into column 4 to provoke the duplicate.
        stage[4] = "100";
        for (const auto& [column, value] : changes) {
            stage[column] = value;
        }
        rows.push_back(row(stage));
        writeText(file, joined(rows));
    };
}

std::function<void(const fs::path&)> replaceIn(std::string file, std::string from, std::string to) {
    return [file, from, to](const fs::path& content) {
        std::string text = readText(content / file);
        // Only the first occurrence is replaced, so from has to be long enough to hit the intended
        // place.
        const auto at = text.find(from);
        // Catches a case whose text has vanished from the source. ASSERT_NE returns from this
        // lambda only, which therefore has to return void; the test body goes on, already marked
        // as failed.
        ASSERT_NE(at, std::string::npos) << from;
        writeText(content / file, text.replace(at, from.size(), to));
    };
}

std::function<void(const fs::path&)> appendTo(std::string file, std::string text) {
    return [file, text](const fs::path& content) {
        // The added text becomes a line of its own only if the file ends in a newline.
        writeText(content / file, readText(content / file) + text);
    };
}

// What a case's content keeps besides the tables: drawing pictures and encoding sounds is
// most of a bake, and only some cases need them.
enum class Keeps { Tables, Art, Sound };

struct BadSource {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    // Runs on the content folder after unneeded parts are removed, so it may touch only files that
    // keeps leaves in place.
    std::function<void(const fs::path&)> edit;
    // Compared as a prefix; the two localization cases stop after the file name and colon, so any
    // line and wording after that pass.
    const char* expected;  // the start of the one error message
    Keeps keeps = Keeps::Tables;
};

// Columns of the stage table used below, counted from 0: 4 stageNo, 9 moveLimit, 14 goalBlockKinds,
// 17 puzzleTypeNo, 18 toggleSchedule, 23 introDialog, 25 starScores.
const BadSource kCases[] = {
    {"StageRowTooShort", appendTo("data/stage_data.tsv", "quibo\thi\thello\n"),
     "content/data/stage_data.tsv:102: row has 3 cells, the header has 26"},
    {"StageNumberNotWhole", extraStage({{9, "lots"}}),
     "content/data/stage_data.tsv:102: column moveLimit: 'lots' is not a whole number"},
    {"StageNumberTwice", extraStage({{4, "0"}}),
     "content/data/stage_data.tsv:102: stageNo 0 appears twice"},
    {"StageBoardMissing", extraStage({{17, "42"}}),
     "content/data/stage_data.tsv:102: board shape 42 does not exist"},
    {"StageDialogMissing", extraStage({{23, "no_such_talk"}}),
     "content/data/stage_data.tsv:102: introDialog names dialog 'no_such_talk'"},
    {"StageStarsFalling", extraStage({{25, "300,200,100"}}),
     "content/data/stage_data.tsv:102: starScores must be three rising positive scores"},
    {"StageColourOutOfRange", extraStage({{14, "7"}}),
     "content/data/stage_data.tsv:102: goalBlockKinds holds colour 7"},
    {"StageScheduleOutOfOrder", extraStage({{18, "150,90"}}),
     "content/data/stage_data.tsv:102: toggleSchedule must hold rising block serial numbers"},
    {"SellingFloatNotNumber", replaceIn("data/selling.tsv", "\t1.0\t1100", "\tabout\t1100"),
     "content/data/selling.tsv:2: column unused4: 'about' is not a decimal number"},
    {"TableBadEscape", replaceIn("data/loading_tips.tsv", "tip_0.png", "tip\\q.png"),
     "content/data/loading_tips.tsv:2: column tipImage: bad backslash escape"},
    {"TableHeaderRenamed", replaceIn("data/invention.tsv", "imageCode", "picture"),
     "content/data/invention.tsv:1: column 6 must be named 'imageCode'"},
    {"TextKeyTwice", appendTo("text/localization.tsv", "OK\t네\tYes\n"),
     "content/text/localization.tsv:"},
    {"TextKeyLowerCase", appendTo("text/localization.tsv", "ok_button\t확인\tOK\n"),
     "content/text/localization.tsv:"},
    {"BoardStrangeCell", replaceIn("data/boards/array_data_3.txt", "oo.oo.oo", "oo?oo.oo"),
     "content/data/boards/array_data_3.txt:3: a board row holds only 'o' and '.'"},
    {"BoardUneven",
     replaceIn("data/boards/array_data_5.txt", "ooo..ooo\nooo..ooo", "ooo..ooo\nooo..oo"),
     "content/data/boards/array_data_5.txt:6: every board row has the same width"},
    {"PictureJsonBroken", replaceIn("pictures/ui.json", "\"pictures\": [", "\"pictures\" ["),
     "content/pictures/ui.json:2: not valid JSON", Keeps::Art},
    {"PictureKindUnknown",
     replaceIn("pictures/ui.json", "\"kind\": \"panel\"", "\"kind\": \"poster\""),
     "content/pictures/ui.json: picture images/ui/popup_panel.png: unknown kind 'poster'",
     Keeps::Art},
    {"PictureLeavesTree",
     replaceIn("pictures/ui.json", "images/ui/popup_panel.png", "../../evil.png"),
     "content/pictures/ui.json: asset name '../../evil.png' leaves the asset tree", Keeps::Art},
    {"NumberGlyphsSkip",
     replaceIn("pictures/numbers.json", "\"0123456789\", \"top\": \"#fffbe0\"",
               "\"0123457\", \"top\": \"#fffbe0\""),
     "content/pictures/numbers.json: picture images/game/count_num.png: 'glyphs' must be "
     "consecutive",
     Keeps::Art},
    {"ScenePictureMissing",
     replaceIn("scenes/images/ui/node_warning.csb", "button_ok_normal.png", "nope.png"),
     "content/scenes/images/ui/node_warning.csb: node node_warning/button: normal "
     "'images/ui/nope.png' is not a baked asset",
     Keeps::Art},
    {"SheetFrameTwice",
     replaceIn("sheets/game_ui.json", "\"name\": \"btn_pause_pressed.png\"",
               "\"name\": \"btn_pause.png\""),
     "content/sheets/game_ui.json: sheet images/game/game_ui.plist frame btn_pause.png: the "
     "sheet names this frame twice",
     Keeps::Art},
    {"SheetFrameInFolder",
     replaceIn("sheets/game_ui.json", "\"name\": \"top_panel.png\"",
               "\"name\": \"../top_panel.png\""),
     "content/sheets/game_ui.json: sheet images/game/game_ui.plist frame ../top_panel.png: a "
     "frame name has no folder",
     Keeps::Art},
    {"BlockSetShort",
     replaceIn("sheets/blocks.json", "\"colors\": [\"#ff5b5b\", ", "\"colors\": ["),
     "content/sheets/blocks.json: sheet images/game/block_0.plist: 'blockSet' needs five "
     "'colors', five 'outlines' and three 'tiles'",
     Keeps::Art},
    {"SceneFrameMissing",
     replaceIn("scenes/images/game/gameLayer.csb", "\"btn_pause_pressed.png\"", "\"btn_paws.png\""),
     "content/scenes/images/game/gameLayer.csb: node gameLayer/button_Pause: pressed "
     "'btn_paws.png' is no frame of the file's sheets",
     Keeps::Art},
    {"ParticleTextureMissing",
     replaceIn("particles/stage.json", "images/particle/spark.png", "images/particle/none.png"),
     "content/particles/stage.json: particle images/game/block_normal.plist: texture "
     "'images/particle/none.png' is not a baked asset",
     Keeps::Art},
    {"SoundNoteUnknown", replaceIn("sound/first_screens.json", "\"E6\"", "\"H6\""),
     "content/sound/first_screens.json: sound sound/fx_select.mp3 note 1: note 'H6' is not a note "
     "name",
     Keeps::Sound},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BadSource& source, std::ostream* out) {
    *out << source.name;
}

// WithParamInterface rather than TestWithParam, because BakeFixture already brings in
// ::testing::Test and a second copy of that base would be ambiguous.
class BadSourceTest : public BakeFixture, public ::testing::WithParamInterface<BadSource> {};

TEST_P(BadSourceTest, FailsWithOneMessageNamingThePlace) {
    const Keeps keeps = GetParam().keeps;
    // Table cases lose sounds and art alike, Art cases lose only the sounds, and Sound cases lose
    // only the art folders.
    if (keeps != Keeps::Sound) {
        fs::remove_all(content() / "sound");
    }
    if (keeps != Keeps::Art) {
        fs::remove_all(content() / "pictures");
        fs::remove_all(content() / "sheets");
        fs::remove_all(content() / "particles");
        fs::remove_all(content() / "scenes");
    }
    GetParam().edit(content());
    const BakeResult result = bakeNow();
    ASSERT_FALSE(result.ok());
    const std::string error = onlyError(result);
    // rfind from position 0 can match only at the start, giving 0 when the message begins with
    // expected and npos otherwise.
    EXPECT_EQ(error.rfind(GetParam().expected, 0), 0U)
        << "got: " << (error.empty() ? result.errors.front().text() + " (+ more)" : error);
    // PictureLeavesTree asks for '../../evil.png'. Where that would land depends on the folder the
    // name is resolved from, so both the temp folder and its parent are checked.
    EXPECT_FALSE(fs::exists(temp_.path() / "evil.png"));
    EXPECT_FALSE(fs::exists(temp_.path().parent_path() / "evil.png"));
    // A failed bake writes no manifest, so the next good bake still knows the old outputs.
    EXPECT_FALSE(fs::exists(output("baked_assets.json")));
}

// The case name ends the test name, as in
// Sources/BadSourceTest.FailsWithOneMessageNamingThePlace/StageNumberTwice, so a filter can pick
// out one case.
INSTANTIATE_TEST_SUITE_P(Sources, BadSourceTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BadSource>& c) {
                             return std::string(c.param.name);
                         });

TEST_F(BakeFixture, TheBakerProgramPrintsTheFaultAndFails) {
    fs::remove_all(content() / "sound");
    extraStage({{9, "lots"}})(content());
    // The quotes keep paths with spaces whole in the shell, and 2>&1 joins error output to the
    // pipe, which would otherwise carry standard output only.
    const std::string command = std::string(QUIBO_TOOL_BINARY) + " --content '" +
                                content().string() + "' --out '" + settings_.outputDir.string() +
                                "' --jobs 2 --png fast 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string printed;
    char buffer[512];
    // Reads to the end before pclose, so the child does not stall on a full pipe. fgets takes at
    // most 511 characters at a time, and longer lines are joined again in printed.
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
        printed += buffer;
    }
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code, and WEXITSTATUS has a meaning only once
    // WIFEXITED holds. A crash fails one of the two checks, whether it shows as a signal or as the
    // shell's own code for it.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(
        printed.find(
            "content/data/stage_data.tsv:102: column moveLimit: 'lots' is not a whole number"),
        std::string::npos)
        << printed;
}

}  // namespace
}  // namespace quibo::baker::testing
