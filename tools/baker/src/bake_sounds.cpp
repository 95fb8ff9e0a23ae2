// Sounds synthesised from recipes in content/sound/*.json. A name ending in .mp3 is encoded
// from the synthesised WAV; the WAV is kept in the cache so an unchanged recipe does not run
// the encoder again.

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>

#include "bake_steps.hpp"
#include "json_source.hpp"
#include "mp3_encoder.hpp"
#include "parallel.hpp"
#include "recipe_files.hpp"
#include "safe_path.hpp"
#include "synth.hpp"

namespace quibo::baker {

namespace fs = std::filesystem;

namespace {

// The fault text in readNote spells out these names by hand, so a new voice needs an entry here, a
// larger array size and a longer message there.
constexpr std::array<std::pair<std::string_view, Voice>, 5> kVoices{{
    {"bell", Voice::Bell},
    {"pluck", Voice::Pluck},
    {"soft", Voice::Soft},
    {"bass", Voice::Bass},
    {"chime", Voice::Chime},
}};

// Carries on after a fault, so one run can report a bad pitch, voice and range together. The Note
// returned may then hold a negative pitch or its default voice; readPiece asks good() on the same
// fields and drops the whole piece.
Note readNote(const RecipeFields& f) {
    Note note;
    const std::string pitch = f.requiredText("n");
    const int midi = noteNumber(pitch);
    if (midi < 0) {
        f.fault("note '" + pitch + "' is not a note name like C5 or F#4");
    }
    note.midi = midi;
    note.start = f.number("at", 0);
    note.length = f.number("len", 1);
    note.gain = f.number("gain", 0.5);
    note.glide = f.number("glide", 0);
    const std::string voice = f.text("voice", "bell");
    const auto it = std::find_if(kVoices.begin(), kVoices.end(),
                                 [&](const auto& v) { return v.first == voice; });
    if (it == kVoices.end()) {
        f.fault("voice '" + voice + "' is not bell, pluck, soft, bass or chime");
    } else {
        note.voice = it->second;
    }
    // A length of 64 passes and a length of 0 does not, while a start or gain of 0 is allowed.
    if (note.start < 0 || note.length <= 0 || note.length > 64 || note.gain < 0 || note.gain > 1) {
        f.fault("note " + pitch + ": 'at' >= 0, 'len' in (0, 64], 'gain' in [0, 1]");
    }
    return note;
}

std::optional<Piece> readPiece(BakeContext& context, const RecipeEntry& entry,
                               const RecipeFields& f) {
    Piece piece;
    piece.tempo = f.number("tempo", 120);
    piece.length = f.number("length", 0);
    piece.loop = f.flag("loop", false);
    piece.volume = f.number("volume", 0.8);
    // A recipe without 'length' gets 0, which is accepted for a piece that plays once but refused
    // when 'loop' is set. A fault here does not return yet, so the notes are still read and can
    // report theirs.
    if (piece.tempo < 20 || piece.tempo > 400 || piece.length < 0 || piece.length > 512 ||
        (piece.loop && piece.length <= 0)) {
        f.fault("'tempo' 20..400, 'length' 0..512 beats, and a loop needs its length");
    }
    // Asking contains first turns a missing key into a null value, which then fails is_array and
    // gets the same fault as an empty list.
    const auto& notes = f.json().contains("notes") ? f.json()["notes"] : nlohmann::json();
    if (!notes.is_array() || notes.empty()) {
        f.fault("'notes' must be a list of notes");
        return std::nullopt;
    }
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const RecipeFields note(notes[i], entry.source,
                                "sound " + entry.what + " note " + std::to_string(i + 1),
                                context.diagnostics);
        piece.notes.push_back(readNote(note));
        // The first bad note ends the reading, so later notes of this piece are not reported in
        // the same run.
        if (!note.good()) {
            return std::nullopt;
        }
    }
    return f.good() ? std::optional(std::move(piece)) : std::nullopt;
}

void writeMp3(BakeContext& context, const std::string& name, const std::vector<std::uint8_t>& wav,
              const std::string& source) {
    if (context.settings.lame.empty()) {
        context.diagnostics.error(source, 0, name + ": no MP3 encoder given (--lame)");
        return;
    }
    if (!context.out.reserve(name, source, context.diagnostics)) {
        return;
    }
    // The suffix is added to the full name, so "tap.mp3" is cached as "tap.mp3.wav".
    const fs::path cached = context.settings.cacheDir / (name + ".wav");
    const auto previous = readFileBytes(cached);
    const fs::path target = context.out.pathOf(name);
    // The encoder is skipped only when the cached WAV is byte for byte the new one and the MP3
    // still exists; deleting either file forces a new encode.
    if (!(previous && *previous == wav && fs::exists(target))) {
        std::error_code ec;
        fs::create_directories(cached.parent_path(), ec);
        fs::create_directories(target.parent_path(), ec);
        // The cache copy is written last, so a failed encode is retried next time.
        fs::remove(cached, ec);
        OutputTree cache(context.settings.cacheDir);
        Diagnostics ignored;
        std::string problem;
        // The encoder reads its input from the cached file, so that write must succeed first. If
        // either step fails, the cached WAV is removed again, because a matching copy left behind
        // would make the next bake skip the encode. A failed cache write leaves `problem` empty,
        // which selects the fallback message.
        if (!cache.write(name + ".wav", wav, source, ignored) ||
            !encodeMp3(context.settings.lame, cached, target, problem)) {
            fs::remove(cached, ec);
            context.diagnostics.error(
                source, 0, name + ": " + (problem.empty() ? "cannot write the cache" : problem));
            return;
        }
    }
    // Reached both after a fresh encode and when the earlier MP3 is reused, so the output tree
    // learns of the file either way.
    context.out.adoptReserved(name, source, context.diagnostics);
}

void bakeSound(BakeContext& context, const RecipeEntry& entry) {
    const RecipeFields f(entry.json, entry.source, "sound " + entry.what, context.diagnostics);
    const std::string name = f.requiredText("name");
    const bool mp3 = name.ends_with(".mp3");
    if (!mp3 && !name.ends_with(".wav")) {
        f.fault("the name must end in .wav or .mp3");
    }
    if (!isSafeAssetName(name)) {
        f.fault("the name leaves the asset tree");
    }
    // The piece is read even when the name is faulty, so both kinds of fault show up in one run;
    // nothing is rendered until both are good.
    const auto piece = readPiece(context, entry, f);
    if (!piece || !f.good()) {
        return;
    }
    const auto wav = wavBytes(render(*piece));
    if (mp3) {
        writeMp3(context, name, wav, entry.source);
    } else {
        context.out.write(name, wav, entry.source, context.diagnostics);
    }
}

}  // namespace

void bakeSounds(BakeContext& context) {
    const auto entries = readRecipes(context, "sound", "sounds");
    forEachParallel(entries.size(), context.settings.jobs,
                    [&](std::size_t i) { bakeSound(context, entries[i]); });
}

}  // namespace quibo::baker
