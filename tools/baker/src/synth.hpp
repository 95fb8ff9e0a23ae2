#pragma once
// A small synthesiser for the game's effects and music: notes on a beat grid played by a few
// voices, mixed to 16-bit mono. A looping piece wraps its tails to the start so it loops
// without a click.

#include <cstdint>
#include <string>
#include <vector>

namespace quibo::baker {

enum class Voice { Bell, Pluck, Soft, Bass, Chime };

struct Note {
    double midi = 60;   // 69 is A4 (440 Hz)
    double start = 0;   // beats
    double length = 1;  // beats
    double gain = 0.5;
    Voice voice = Voice::Bell;
    double glide = 0;  // semitones travelled over the note
};

struct Piece {
    double tempo = 120;  // beats per minute
    double length = 0;   // beats; 0: until the last note has rung out
    bool loop = false;
    double volume = 0.8;
    std::vector<Note> notes;
};

inline constexpr int kSampleRate = 44100;

std::vector<std::int16_t> render(const Piece& piece);
std::vector<std::uint8_t> wavBytes(const std::vector<std::int16_t>& samples);

// "C4", "F#5", "Bb3" to a MIDI number; -1 when it is not a note name.
int noteNumber(const std::string& name);

}  // namespace quibo::baker
