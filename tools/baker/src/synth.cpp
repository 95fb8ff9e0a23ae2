/*
 * Synthesises short sounds and tunes from notes and packs samples as a WAV file. render sizes a
 * buffer of doubles, lets addNote add every note into it, then scales the sum to the wanted volume
 * and converts it to 16-bit samples, which wavBytes can wrap. Times in a piece are in beats and
 * become seconds once the tempo is known. noteNumber turns written names into the pitch numbers
 * that frequency expects.
 */
#include "synth.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quibo::baker {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Equal temperament with 69 as 440 Hz and 12 steps to the octave, so 57 gives 220 Hz. Fractions
// are allowed, which glides rely on.
double frequency(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// Seconds a voice keeps ringing after its note ends.
double tail(Voice voice) {
    switch (voice) {
        case Voice::Bell:
        case Voice::Chime:
            return 0.6;
        case Voice::Pluck:
            return 0.25;
        case Voice::Soft:
            return 0.3;
        case Voice::Bass:
            break;
    }
    return 0.15;
}

// Loudness t seconds into a note held for the given time. The short rise avoids a click at the
// start. Soft settles at 0.7 instead of dying away; after the hold, the level falls by a factor of
// e five times over the tail, to under 1 percent when addNote stops.
double envelope(Voice voice, double t, double held) {
    const double attack = voice == Voice::Soft ? 0.03 : 0.004;
    const double rise = std::min(1.0, t / attack);
    const double decayRate = voice == Voice::Pluck ? 9.0 : voice == Voice::Bell ? 4.0 : 2.0;
    double level = rise * std::exp(-decayRate * t);
    if (voice == Voice::Soft) {
        level = rise * (0.7 + 0.3 * std::exp(-3.0 * t));
    }
    if (t > held) {
        level *= std::exp(-(t - held) / (tail(voice) / 5.0));
    }
    return level;
}

// Adds a few overtones to a sine. The weights need not sum to 1, since render scales the finished
// mix.
double wave(Voice voice, double phase) {
    const double s = std::sin(phase);
    switch (voice) {
        case Voice::Bell:
            return 0.7 * s + 0.2 * std::sin(2 * phase) + 0.1 * std::sin(3.01 * phase);
        case Voice::Chime:
            return 0.6 * s + 0.3 * std::sin(4.0 * phase) + 0.1 * std::sin(6.3 * phase);
        case Voice::Pluck:
            return 0.6 * s + 0.3 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase);
        case Voice::Soft:
            return 0.85 * s + 0.15 * std::sin(2 * phase);
        case Voice::Bass:
            break;
    }
    return 0.8 * s + 0.2 * std::sin(2 * phase);
}

// Adds to the mix and never overwrites it, so notes may overlap. Start and length must not be
// negative.
void addNote(std::vector<double>& mix, const Note& note, double secondsPerBeat, bool loop) {
    const double held = note.length * secondsPerBeat;
    const auto begin = static_cast<std::size_t>(note.start * secondsPerBeat * kSampleRate);
    const auto count = static_cast<std::size_t>((held + tail(note.voice)) * kSampleRate);
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The glide is spread over the held time: pitch 60 with a glide of 12 is at 66 halfway and
        // stays at 72 through the tail. The floor avoids dividing by zero for a note of no length.
        const double bend = note.glide * std::min(1.0, t / std::max(held, 1e-3));
        // Phase is summed sample by sample so a changing pitch causes no jumps. It must not be
        // wrapped at a full turn, because the 3.01 and 6.3 overtones in wave would then jump.
        phase += kTwoPi * frequency(note.midi + bend) / kSampleRate;
        const double value = note.gain * envelope(note.voice, t, held) * wave(note.voice, phase);
        std::size_t at = begin + i;
        if (at >= mix.size()) {
            if (!loop) {
                break;
            }
            // In a loop, the ringing past the end is mixed into the beginning, so the seam is not
            // heard.
            at %= mix.size();
        }
        mix[at] += value;
    }
}

// A positive length fixes the size; otherwise the last tail decides. At 120 beats a minute, a Bell
// note at beat 3 lasting 1 beat needs 2 + 0.6 seconds. The minimum of one sample keeps the modulo
// in addNote valid.
std::size_t pieceSamples(const Piece& piece, double secondsPerBeat) {
    double seconds = piece.length * secondsPerBeat;
    if (piece.length <= 0) {
        for (const Note& note : piece.notes) {
            seconds =
                std::max(seconds, (note.start + note.length) * secondsPerBeat + tail(note.voice));
        }
    }
    return std::max<std::size_t>(1, static_cast<std::size_t>(seconds * kSampleRate));
}

}  // namespace

std::vector<std::int16_t> render(const Piece& piece) {
    const double secondsPerBeat = 60.0 / std::max(piece.tempo, 1.0);
    std::vector<double> mix(pieceSamples(piece, secondsPerBeat), 0.0);
    for (const Note& note : piece.notes) {
        addNote(mix, note, secondsPerBeat, piece.loop);
    }
    // Starts just above zero so that a silent mix does not divide by zero.
    double peak = 1e-9;
    for (const double v : mix) {
        peak = std::max(peak, std::abs(v));
    }
    // Normalised to the recipe's volume, then faded at the very ends of one-shot sounds.
    std::vector<std::int16_t> out(mix.size());
    const double gain = piece.volume / peak;
    for (std::size_t i = 0; i < mix.size(); ++i) {
        double v = mix[i] * gain;
        if (!piece.loop) {
            // Ramps the last 200 samples down to exactly 0. Of 1000 samples, number 799 is still
            // at full level, 899 at half and 999 silent. Loops skip this, as it would leave a dip
            // at the seam.
            const double edge =
                std::min<double>(static_cast<double>(mix.size() - 1 - i), 200.0) / 200.0;
            v *= edge;
        }
        // The clamp matters when the volume is above 1, where the conversion to 16 bits would
        // otherwise overflow.
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
    }
    return out;
}

namespace {

// Lowest byte first, whatever the byte order of the machine running the baker.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (unsigned shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFFU));
    }
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFFU));
    out.push_back(static_cast<std::uint8_t>(v >> 8U));
}

// Copies exactly four characters and no terminator.
void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

std::vector<std::uint8_t> wavBytes(const std::vector<std::int16_t>& samples) {
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    putTag(out, "RIFF");
    // Counts everything after this field: 4 for WAVE, 24 for the format chunk and 8 for the data
    // header, plus the samples. Three samples give 42 in a file of 50 bytes.
    put32(out, 36 + dataSize);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, kSampleRate);
    put32(out, kSampleRate * 2);
    put16(out, 2);
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataSize);
    for (const std::int16_t s : samples) {
        put16(out, static_cast<std::uint16_t>(s));
    }
    return out;
}

// Accepts a capital letter, an optional # or b, and one octave digit from 0 to 8; anything else
// gives -1. A4 is 9 + 12 * 5 = 69, and Cb4 is 59, the same as B3.
int noteNumber(const std::string& name) {
    static constexpr int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') {
        return -1;
    }
    int value = kSteps[name[0] - 'A'];
    std::size_t i = 1;
    if (name[i] == '#' || name[i] == 'b') {
        value += name[i] == '#' ? 1 : -1;
        ++i;
    }
    // The length is compared first, so a name such as C# with no octave is refused and nothing may
    // follow the digit.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') {
        return -1;
    }
    return value + 12 * (name[i] - '0' + 1);
}

}  // namespace quibo::baker
