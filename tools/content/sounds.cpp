// The game's sound effects, each built from a few synthesiser layers.
#include <cmath>

#include "tools/content/synth.h"

namespace v6::gen {

const char* const kBlastOrder[7] = {"bom.wav",  "bom4.wav", "bom3.wav", "bom2.wav",
                                    "bom5.wav", "bom6.wav", "bom7.wav"};

namespace {

using W = Wave;

// Note frequency from a MIDI key number.
double Hz(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

// Sets an effect to its place in the mix: `rms_db` is its level over its whole length, in
// dB below full scale, so that effects of one kind sound equally loud whatever their shape;
// a sound with sharp peaks is turned down further until its loudest sample is at `peak`.
std::vector<uint8_t> Finish(SoundBuffer& b, double rms_db, double peak = 0.7) {
  b.Level(std::pow(10.0, rms_db / 20), peak);
  return b.Wav();
}

// The cat panel opens: a bright rising two-note chime.
std::vector<uint8_t> MenuOpen() {
  SoundBuffer b(0.32);
  b.Add({W::Square, 0.00, 0.12, Hz(79), Hz(79), 0.35, 0.002, 0.06, 0.02, 0, 0, 0.25});
  b.Add({W::Square, 0.08, 0.24, Hz(86), Hz(86), 0.35, 0.002, 0.09, 0.04, 0, 0, 0.25});
  b.Add({W::Sine, 0.08, 0.24, Hz(98), Hz(98), 0.2, 0.002, 0.07, 0.04});
  return Finish(b, -19);
}

// A story line turns: a soft rising blip.
std::vector<uint8_t> StoryClick() {
  SoundBuffer b(0.12);
  b.Add({W::Sine, 0, 0.12, 900, 1500, 0.6, 0.002, 0.035, 0.02});
  b.Add({W::Triangle, 0, 0.05, 2400, 2000, 0.15, 0.001, 0.01, 0.01});
  return Finish(b, -22);
}

// Encyclopedia pages: a short falling click.
std::vector<uint8_t> PageClick() {
  SoundBuffer b(0.14);
  b.Add({W::Triangle, 0, 0.14, 1300, 600, 0.6, 0.001, 0.04, 0.02});
  b.Add({W::Noise, 0, 0.02, 9000, 9000, 0.2, 0.0005, 0.005, 0.005});
  return Finish(b, -22);
}

// A run or a stage starts: an upward arpeggio over a rising whoosh.
std::vector<uint8_t> Start() {
  SoundBuffer b(0.95);
  const int keys[] = {62, 66, 69, 74, 78, 81, 86};
  for (int i = 0; i < 7; ++i) {
    b.Add(
        {W::Square, 0.06 * i, 0.28, Hz(keys[i]), Hz(keys[i]), 0.22, 0.002, 0.12, 0.05, 0, 0, 0.3});
  }
  b.Add({W::Noise, 0, 0.9, 6000, 12000, 0.35, 0.3, 0, 0.4, 0, 0, 0.5, 300, 4000});
  b.Add({W::Saw, 0.36, 0.55, Hz(74), Hz(86), 0.18, 0.01, 0.25, 0.2, 6, 0.01});
  return Finish(b, -19);
}

// The cursor moves between cats.
std::vector<uint8_t> Select() {
  SoundBuffer b(0.1);
  b.Add({W::Square, 0, 0.05, Hz(88), Hz(88), 0.4, 0.001, 0.02, 0.01, 0, 0, 0.125});
  b.Add({W::Square, 0.04, 0.06, Hz(93), Hz(93), 0.3, 0.001, 0.02, 0.02, 0, 0, 0.125});
  return Finish(b, -22);
}

// The blue bomb: a deep thump, a falling sweep and a glassy shimmer.
std::vector<uint8_t> BlueBomb() {
  SoundBuffer b(1.4);
  b.Add({W::Sine, 0, 1.0, 120, 35, 1.0, 0.004, 0.3, 0.2});
  b.Add({W::Noise, 0, 1.3, 8000, 1500, 0.7, 0.002, 0.35, 0.3, 0, 0, 0.5, 5000, 300});
  b.Add({W::Saw, 0.02, 0.9, 1800, 120, 0.25, 0.01, 0.3, 0.3, 0, 0, 0.5, 4000, 600});
  for (int i = 0; i < 4; ++i) {
    b.Add({W::Sine, 0.15 + 0.1 * i, 0.8, Hz(96 + 3 * i), Hz(96 + 3 * i), 0.08, 0.01, 0.25, 0.3});
  }
  return Finish(b, -17, 0.85);
}

// An energy item: a sparkling upward glide.
std::vector<uint8_t> Energy() {
  SoundBuffer b(0.45);
  b.Add({W::Sine, 0, 0.4, 700, 2100, 0.5, 0.005, 0.2, 0.1, 18, 0.03});
  b.Add({W::Triangle, 0.05, 0.35, 1400, 4200, 0.25, 0.005, 0.15, 0.1, 18, 0.03});
  return Finish(b, -20);
}

// Shout power: a rising square chord with a punch.
std::vector<uint8_t> ShoutPower() {
  SoundBuffer b(0.55);
  for (int k : {55, 62, 67}) {
    b.Add({W::Square, 0, 0.5, Hz(k), Hz(k + 12), 0.22, 0.003, 0.3, 0.15, 0, 0, 0.4});
  }
  b.Add({W::Noise, 0, 0.08, 4000, 4000, 0.4, 0.001, 0.03, 0.02});
  return Finish(b, -20);
}

// A hit point: a warm bell on a major third.
std::vector<uint8_t> HitPoint() {
  SoundBuffer b(0.6);
  b.Add({W::Sine, 0, 0.6, Hz(76), Hz(76), 0.5, 0.002, 0.25, 0.1});
  b.Add({W::Sine, 0.09, 0.5, Hz(80), Hz(80), 0.4, 0.002, 0.25, 0.1});
  b.Add({W::Sine, 0.09, 0.5, Hz(92), Hz(92), 0.12, 0.002, 0.12, 0.1});
  b.Add({W::Triangle, 0.18, 0.42, Hz(83), Hz(83), 0.35, 0.002, 0.2, 0.1});
  return Finish(b, -20);
}

// The LV bonus item and the energy barrier: a vibrating upward sweep.
std::vector<uint8_t> PowerUp() {
  SoundBuffer b(0.65);
  b.Add({W::Saw, 0, 0.6, 220, 1760, 0.35, 0.01, 0, 0.15, 12, 0.04, 0.5, 1500, 6000});
  b.Add({W::Square, 0, 0.6, 110, 880, 0.2, 0.01, 0, 0.15, 12, 0.04, 0.3});
  return Finish(b, -20);
}

// The falling white cat is caught: a "nya" made of a bent, filtered saw.
std::vector<uint8_t> WhiteCat() {
  SoundBuffer b(0.7);
  b.Add({W::Saw, 0.00, 0.22, 520, 780, 0.5, 0.02, 0, 0.05, 0, 0, 0.5, 900, 2600});
  b.Add({W::Saw, 0.20, 0.45, 780, 420, 0.5, 0.005, 0.3, 0.12, 7, 0.02, 0.5, 2600, 700});
  b.Add({W::Sine, 0.00, 0.65, 1040, 840, 0.15, 0.02, 0.3, 0.12, 7, 0.02});
  return Finish(b, -19);
}

// The cat is hit: a harsh crunch and a falling buzz.
std::vector<uint8_t> Damage() {
  SoundBuffer b(0.38);
  b.Add({W::Noise, 0, 0.3, 6000, 800, 0.8, 0.001, 0.08, 0.05});
  b.Add({W::Square, 0, 0.35, 300, 60, 0.5, 0.001, 0.12, 0.05, 30, 0.1, 0.3});
  return Finish(b, -18, 0.8);
}

// Pause on or off: two soft falling bell notes, a gentle signal that stays under the music.
std::vector<uint8_t> Pause() {
  SoundBuffer b(0.42);
  b.Add({W::Sine, 0.00, 0.24, Hz(81), Hz(81), 0.5, 0.008, 0.09, 0.05});
  b.Add({W::Sine, 0.00, 0.16, Hz(93), Hz(93), 0.08, 0.004, 0.04, 0.04});
  b.Add({W::Sine, 0.14, 0.28, Hz(76), Hz(76), 0.5, 0.008, 0.11, 0.08});
  b.Add({W::Triangle, 0.14, 0.2, Hz(88), Hz(88), 0.06, 0.006, 0.05, 0.05, 0, 0, 0.5, 2500, 1500});
  return Finish(b, -24);
}

// Game over: a slow falling minor line with a sinking drone.
std::vector<uint8_t> GameOver() {
  SoundBuffer b(1.5);
  const int keys[] = {69, 65, 62, 57};
  for (int i = 0; i < 4; ++i) {
    b.Add({W::Triangle, 0.28 * i, 0.55, Hz(keys[i]), Hz(keys[i]) * 0.985, 0.4, 0.01, 0.3, 0.15, 5,
           0.01});
    b.Add({W::Square, 0.28 * i, 0.5, Hz(keys[i] - 12), Hz(keys[i] - 12), 0.12, 0.01, 0.25, 0.15, 0,
           0, 0.3});
  }
  b.Add({W::Saw, 0, 1.5, 110, 55, 0.18, 0.2, 0, 0.5, 0, 0, 0.5, 600, 200});
  return Finish(b, -19);
}

// A boss is destroyed: a struck piano chord (harmonics decaying at their own rates).
std::vector<uint8_t> Piano() {
  SoundBuffer b(1.5);
  for (int key : {48, 60, 64, 67, 72, 76}) {
    for (int h = 1; h <= 6; ++h) {
      double amp = 0.25 / (h * h * 0.6 + 0.4);
      double detune = 1 + 0.0008 * h * h;
      b.Add(
          {W::Sine, 0, 1.5, Hz(key) * h * detune, Hz(key) * h * detune, amp, 0.003, 0.9 / h, 0.2});
    }
  }
  b.Add({W::Noise, 0, 0.03, 5000, 5000, 0.15, 0.001, 0.01, 0.01});
  return Finish(b, -20);
}

// A level-up blast of strength s = 0 (weakest) .. 6 (strongest). Each step has a voice of
// its own, so the player hears which bonus was reached: the boom's pitch and the colour of
// its dust, a second boom or none, the crackle of aftershocks, a rumble underneath, and above
// it a sting whose notes climb higher and grow from one note to a full chord. Length,
// depth and loudness rise with every step.
struct BlastVoice {
  double boom_hz;     // where the boom's thump starts falling from
  double boom;        // its level
  double dust_hz;     // the dust's brightness at its start
  double dust_decay;  // how fast the dust settles (seconds)
  double dust_end;    // its brightness as it settles
  double swell;       // a roar that swells up after the hit over this many seconds (0: none)
  int echoes;         // further booms after the first, `echo_gap` apart
  double echo_gap;
  int shocks;     // crackles of aftershocks
  double rumble;  // level of the low saw rumble underneath (0: none)
  Wave sting_wave;
  int sting[4];       // the sting's MIDI keys, 0 for none; they enter one after another
  double sting_step;  // seconds between the sting's notes
};

constexpr BlastVoice kBlastVoices[7] = {
    // a dry pop
    {180, 1.0, 4000, 0.06, 300, 0, 0, 0, 0, 0, W::Sine, {0, 0, 0, 0}, 0},
    // a crack with a ringing bell above it
    {260, 0.3, 12000, 0.03, 2500, 0, 0, 0, 0, 0, W::Square, {84, 0, 0, 0}, 0},
    // a double boom under a falling pair of notes
    {120, 1.0, 5000, 0.1, 500, 0, 1, 0.24, 0, 0, W::Triangle, {83, 76, 0, 0}, 0.2},
    // a boom that crackles on, with a quick rising arpeggio
    {140, 0.6, 7000, 0.12, 1500, 0, 0, 0, 6, 0, W::Saw, {74, 78, 81, 0}, 0.07},
    // a deep hit that swells into a roar, a bright fifth over it
    {95, 1.0, 6000, 0.15, 250, 0.35, 0, 0, 2, 0.8, W::Square, {79, 86, 0, 0}, 0},
    // three rolling booms with a shimmering chord
    {110, 0.8, 10000, 0.2, 800, 0, 2, 0.28, 3, 0, W::Triangle, {77, 81, 84, 89}, 0.06},
    // the deepest boom under a long roar, crackle, rumble and a slow fanfare
    {60, 1.0, 12000, 0.25, 200, 0.5, 0, 0, 5, 1.3, W::Saw, {72, 76, 79, 84}, 0.1},
};

std::vector<uint8_t> Blast(int s) {
  const BlastVoice& v = kBlastVoices[s];
  const double length = 0.55 + 0.14 * s;
  SoundBuffer b(length);
  for (int e = 0; e <= v.echoes; ++e) {
    // The first boom and its echoes, each a little softer and deeper.
    const double at = e * v.echo_gap, k = std::pow(0.8, e);
    b.Add({W::Noise, at, length - at, v.dust_hz, v.dust_hz * 0.6, 0.6 * k, 0.002, v.dust_decay, 0.1,
           0, 0, 0.5, v.dust_hz * 0.7, v.dust_end});
    b.Add({W::Sine, at, length - at, v.boom_hz * k, 30, v.boom * k, 0.003, 0.1 + 0.04 * s, 0.1});
  }
  if (v.swell > 0) {
    b.Add({W::Noise, 0.05, length - 0.05, 3000, 8000, 0.5, v.swell, v.swell, 0.2, 0, 0, 0.5, 600,
           3000});
  }
  for (int k = 0; k < v.shocks; ++k) {
    // Aftershocks, each at its own pitch and a little later than the one before.
    const double at = 0.1 + (length - 0.35) * k / v.shocks;
    const double hz = 2500.0 + 900 * ((k * 5 + s) % 7);
    b.Add({W::Noise, at, 0.15, hz, hz, 0.45, 0.001, 0.04, 0.04, 0, 0, 0.5, 6000, 1200});
  }
  if (v.rumble > 0) {
    b.Add({W::Saw, 0, length, 58, 36, 0.18 * v.rumble, 0.02, 0.25 + 0.05 * s, 0.2, 7, 0.05, 0.5,
           500, 200});
  }
  for (int n = 0; n < 4 && v.sting[n] != 0; ++n) {
    const double top = Hz(v.sting[n]), at = n * v.sting_step;
    b.Add({v.sting_wave, at, 0.3 + 0.04 * s, top / 2, top, 0.3, 0.005, 0.18 + 0.02 * s, 0.08, 0, 0,
           0.25});
  }
  // Loudness rises with the strength: the blast is scaled to a target level and the
  // peaks are rounded off so that nothing clips.
  b.NormaliseRms(std::pow(10.0, (-23 + 1.3 * s) / 20));
  return b.Wav();
}

}  // namespace

std::vector<NamedBytes> MakeSounds() {
  std::vector<NamedBytes> out = {
      {"1.wav", MenuOpen()},    {"2.wav", StoryClick()},   {"3.wav", PageClick()},
      {"start.wav", Start()},   {"sel.wav", Select()},     {"bluebom.wav", BlueBomb()},
      {"energy.wav", Energy()}, {"str.wav", ShoutPower()}, {"hp.wav", HitPoint()},
      {"up.wav", PowerUp()},    {"ycat.wav", WhiteCat()},  {"damage.wav", Damage()},
      {"no.wav", Pause()},      {"over.wav", GameOver()},  {"piano.wav", Piano()},
  };
  for (int s = 0; s < 7; ++s) out.push_back({kBlastOrder[s], Blast(s)});
  return out;
}

}  // namespace v6::gen
