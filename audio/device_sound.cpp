// The real window's sound: a mixer with the main window's channel setting and a MIDI player,
// both rendered by one sound device, with the soundfont loading in the background.
#include "audio/device_sound.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "audio/sound_slots.h"
#include "platform/audio_device.h"
#include "platform/midi_player.h"
#include "platform/mixer.h"
#include "platform/os.h"

namespace v6 {
namespace {

constexpr int kRate = kDeviceSoundRate;
// The largest soundfont taken; the usual General MIDI ones are 6 to 150 MB.
constexpr std::uintmax_t kMaxSoundFontBytes = std::uintmax_t{1} << 30;

class DeviceSound final : public Sound {
 public:
  explicit DeviceSound(const std::string& dat_dir)
      : mixer_(std::make_unique<Mixer>(kRate, kMixerChannels)),
        midi_(std::make_unique<MidiPlayer>(kRate)),
        slots_(dat_dir, *mixer_, *midi_) {}
  ~DeviceSound() override {
    // A callback that never returned may still use the mixer and the music: they stay in
    // memory to the end of the process instead of being freed under it.
    if (device_ && !device_->Close()) {
      (void)mixer_.release();
      (void)midi_.release();
    }
  }

  bool Open(const std::string& audio_out) {
    AudioDeviceOptions options;
    options.rate = kRate;
    options.copy_to_wav = audio_out;
    device_ = AudioDevice::Open(options, [this](float* out, int frames) { Fill(out, frames); });
    if (!device_) return false;
    midi_->LoadSoundFontAsync(ChooseSoundFont());
    return true;
  }

  // Whether the sound reaches a real output, not the stand-in that only keeps time.
  bool Heard() const { return device_ && device_->driver() != "dummy"; }

  void OpenWaves() override { slots_.OpenWaves(); }
  void SetMidiDevice() override { slots_.SetMidiDevice(); }
  void PlaySound(int slot, const std::string& name) override { slots_.PlaySound(slot, name); }
  void PlayMusic(const std::string& name) override { slots_.PlayMusic(name); }
  void FreeMidi() override { slots_.FreeMidi(); }
  void FreeWaves() override { slots_.FreeWaves(); }
  void SetVolumes(int music, int effects) override {
    music_gain_ = Gain(music);
    effects_gain_ = Gain(effects);
  }

 private:
  // A volume of 0..100 as the factor on the samples: squared, so that each step sounds
  // about as much louder as the one before; 100 is 1, the sound as made.
  static float Gain(int volume) {
    const float v = static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f;
    return v * v;
  }

  // Audio thread: the effects and the music added into `out`, each at its volume. At full
  // volume both are added straight in, as they always were.
  void Fill(float* out, int frames) {
    const float fx = effects_gain_, music = music_gain_;
    if (fx == 1.0f && music == 1.0f) {
      mixer_->Mix(out, frames);
      midi_->Render(out, frames);
      return;
    }
    constexpr int kBlock = 512;
    float part[2 * kBlock];
    for (int done = 0; done < frames; done += kBlock) {
      const int n = std::min(kBlock, frames - done);
      float* at = out + 2 * done;
      std::fill(part, part + 2 * n, 0.0f);
      mixer_->Mix(part, n);
      for (int i = 0; i < 2 * n; ++i) at[i] += fx * part[i];
      std::fill(part, part + 2 * n, 0.0f);
      midi_->Render(part, n);
      for (int i = 0; i < 2 * n; ++i) at[i] += music * part[i];
    }
  }

  std::atomic<float> music_gain_{1.0f}, effects_gain_{1.0f};
  std::unique_ptr<Mixer> mixer_;
  std::unique_ptr<MidiPlayer> midi_;
  SoundSlots slots_;
  std::unique_ptr<AudioDevice> device_;
};

}  // namespace

std::string ChooseSoundFont() {
  const char* chosen = std::getenv("V6_SOUNDFONT");
  const std::string path = chosen ? chosen : FindGeneralMidiSoundFont();
  // Only a plain file of a soundfont's size: the loader would wait for ever on a pipe.
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(FsPath(path), ec)) return "";
  const std::uintmax_t size = std::filesystem::file_size(FsPath(path), ec);
  return !ec && size <= kMaxSoundFontBytes ? path : "";
}

std::vector<std::string> DeviceSoundStartWaves(const std::string& dat_dir) {
  return {dat_dir + "/" + SoundSlots::kStartWave};
}

std::unique_ptr<Sound> MakeDeviceSound(const std::string& dat_dir, const std::string& audio_out,
                                       std::string* notice) {
  auto sound = std::make_unique<DeviceSound>(dat_dir);
  if (!sound->Open(audio_out)) {
    if (notice) *notice = "no sound device could be opened: the game runs silent";
    return std::make_unique<SilentSound>();
  }
  if (notice && !sound->Heard()) {
    *notice = "no sound device was found: sounds and music are not heard";
    if (!audio_out.empty()) *notice += " (they still go to " + audio_out + ")";
  }
  return sound;
}

}  // namespace v6
