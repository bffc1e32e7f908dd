// The program entry: reads the command line and runs the form in the real window or,
// with --headless, under the script host.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/field_look.h"
#include "app/form.h"
#include "app/headless.h"
#include "app/menu_pages.h"
#include "app/replay_play.h"
#include "app/replay_record.h"
#include "app/replay_view.h"
#include "app/replay_watch.h"
#include "app/surroundings.h"
#include "audio/device_sound.h"
#include "content/embedded.h"
#include "platform/display_settings.h"
#include "platform/early_files.h"
#include "platform/os.h"
#include "platform/sdl_host.h"
#include "records/best_runs.h"
#include "records/records.h"

namespace {

constexpr char kUsage[] =
    "usage: valkana6 [--root DIR] [--seed N] [--scale N] [--audio-out FILE.wav]\n"
    "                [--lang en|ja] [--headless SCRIPT] [--log FILE]\n"
    "                [--verify-replay FILE.v6r]\n"
    "                [--replay FILE.v6r [--speed N]] [--practice STAGE [--cat N]]\n"
    "\n"
    "  --root DIR           use DIR as the program folder (cg/, dat/, the record text)\n"
    "  --seed N             start the random generator from N (0..4294967295)\n"
    "  --scale N            show the window N times larger (1..8)\n"
    "  --audio-out FILE.wav also write everything the game plays into FILE.wav\n"
    "  --lang en|ja         show the texts in English or Japanese (otherwise as the\n"
    "                       settings file says; Japanese by default)\n"
    "  --headless SCRIPT    run without a window from SCRIPT ('-' for standard input)\n"
    "  --log FILE           with --headless: one line per sound, music and message box\n"
    "  --replay FILE.v6r    play a recorded session in the window: Space pauses, Up and\n"
    "                       Down change the speed, Right and Left jump 10 s ahead or back\n"
    "  --speed N            with --replay: play at 0.5, 1, 2, 4 or 8 times the pace\n"
    "  --verify-replay FILE.v6r\n"
    "                       play a recorded session headless and check every hash it\n"
    "                       kept; exit status 0 only when all hold\n"
    "  --practice STAGE     practise from the start of a stage already reached (0 is the\n"
    "                       first, 6 the last; the status column shows one more): the\n"
    "                       records are left as they were, X after the run goes again\n"
    "  --cat N              with --practice: the cat 0..8 (one the cat panel shows)\n"
    "  --help               show this and end\n";

// A command line the game cannot run with: what is wrong, then the usage; exit code 2.
int BadCommandLine(const std::string& what) {
  std::cerr << "valkana6: " << what << "\n" << kUsage;
  return 2;
}

// The program folder: the folder that holds the executable, where a build keeps cg/ and
// dat/. An installed copy keeps them in its data folder instead (bin/../share/valkana6),
// which its install marker names as the program folder.
std::string ProgramFolder(const char* argv0) {
  const std::filesystem::path beside = v6::FsPath(v6::ExecutablePath(argv0)).parent_path();
#ifdef V6_INSTALLED_DATA
  const std::filesystem::path installed = (beside / V6_INSTALLED_DATA).lexically_normal();
  if (v6::IsInstalledCopy(v6::Utf8Path(installed))) return v6::Utf8Path(installed);
#endif
  return v6::Utf8Path(beside);
}

// A replay file checked whole and opened to play; false with the message to show.
bool ReadReplay(const std::string& path, std::unique_ptr<v6::ReplayStream>& replay,
                std::string& error) {
  replay = v6::OpenReplayFile(path, &error);
  return replay != nullptr;
}

// --verify-replay: 0 when every hash held, 1 when the game went astray, 2 for a file that
// is not a replay this game plays.
int VerifyReplayFile(const std::string& path, const std::string& root) {
  std::unique_ptr<v6::ReplayStream> replay;
  std::string error;
  if (!ReadReplay(path, replay, error)) {
    std::cerr << "valkana6: " << error << '\n';
    return 2;
  }
  const v6::ReplayOutcome out = v6::VerifyReplay(std::move(replay), root);
  if (out.verified()) {
    std::cout << path << ": verified: " << out.hashes << " hashes held over " << out.ticks
              << " ticks\n";
    return 0;
  }
  std::cerr << "valkana6: " << path << ": " << (out.diverged ? "went astray " : "") << out.message
            << '\n';
  return 1;
}

bool ParseNumber(const char* s, long long lo, long long hi, long long& out) {
  char* end = nullptr;
  out = std::strtoll(s, &end, 10);
  return *s != '\0' && *end == '\0' && out >= lo && out <= hi;
}

// The window as the player left it last time, unless --scale (not 0) asks for a window of
// its own for this run (the settings file keeps what it had).
v6::SdlHostOptions WindowOptions(int scale) {
  v6::SdlHostOptions host_options;
  host_options.settings_path = v6::DisplaySettingsPath();
  if (!host_options.settings_path.empty()) {
    std::string problem;
    host_options.remembered = v6::ReadDisplaySettings(host_options.settings_path, &problem);
    if (!problem.empty()) std::cerr << "valkana6: " << problem << '\n';
  }
  host_options.scale = scale != 0 ? scale : host_options.remembered.scale;
  host_options.largest = scale == 0 && host_options.remembered.largest;
  host_options.fullscreen = scale == 0 && host_options.remembered.fullscreen;
  host_options.caption = v6::kStartCaption;
  // The class the desktop entry's StartupWMClass names, and the installed icon.
  host_options.window_class = "org.valkana6.valkana6";
  const auto icon = v6::content::WindowIconRgba();
  if (icon.size() == 4u * v6::content::kWindowIconPixels * v6::content::kWindowIconPixels) {
    host_options.icon_rgba = icon.data();
    host_options.icon_size = v6::content::kWindowIconPixels;
  }
  host_options.timer_interval = v6::kStartTimerInterval;
  return host_options;
}

// What the surroundings lack, said once on the terminal under either host. The window says
// it once it is open: its host finds the fonts while SDL makes the window, and asking for
// them here first would make start-up wait for fontconfig.
void SaySurroundings(const std::string& root) {
  for (const std::string& line : v6::CheckSurroundings(root)) {
    std::cerr << "valkana6: " << line << '\n';
  }
}

// The sound device for the window at the player's volumes, saying on the terminal when
// nothing will be heard.
std::unique_ptr<v6::Sound> DeviceSound(const std::string& root, const std::string& audio_out,
                                       const v6::DisplaySettings& settings) {
  std::string sound_notice;
  std::unique_ptr<v6::Sound> sound = v6::MakeDeviceSound(root + "/dat", audio_out, &sound_notice);
  if (!sound_notice.empty()) std::cerr << "valkana6: " << sound_notice << '\n';
  sound->SetVolumes(settings.music_volume, settings.effects_volume);
  return sound;
}

// The files the form's start-up reads whatever the seed are decoded while SDL's video starts.
void DecodeStartFilesEarly(const std::string& root) {
  v6::DecodeEarly(v6::Form1::StartPictures(root), v6::DeviceSoundStartWaves(root + "/dat"),
                  v6::kDeviceSoundRate);
}

// What the window's menu changes in the game and its sound, once they are made.
struct MenuLinks {
  v6::Form1* form = nullptr;
  v6::Sound* sound = nullptr;
  v6::content::Language language = v6::content::Language::Japanese;  // the one shown now
  v6::LookChoices look;  // as the settings file has them, then as the menu chose
  // The form the window shows now, drawn with the looks chosen.
  void Show(v6::Form1& shown) {
    form = &shown;
    v6::ApplyLook(shown.world, look);
  }
};
void ConnectMenu(v6::SdlHostOptions& options, MenuLinks& links, v6::content::Language shown) {
  options.language = v6::content::LanguageCode(shown);
  links.language = shown;
  links.look = options.remembered.look;
  options.on_look = [&links](const v6::LookChoices& look) {
    links.look = look;
    if (links.form) v6::ApplyLook(links.form->world, look);
  };
  options.banner = [&links](const std::function<std::string(int vk)>& key_name) {
    return links.form ? v6::FieldBanner(*links.form, key_name) : v6::Banner{};
  };
  options.on_language = [&links](const std::string& code) {
    links.language = v6::content::LanguageNamed(code).value_or(v6::content::Language::Japanese);
    if (links.form) links.form->SetLanguage(links.language);
  };
  options.on_volumes = [&links](int music, int effects) {
    if (links.sound) links.sound->SetVolumes(music, effects);
  };
  options.wording_for = [](const std::string& code) {
    return v6::content::WordingFor(
        v6::content::LanguageNamed(code).value_or(v6::content::Language::Japanese));
  };
}

// The window's language: --lang's, else the settings file's.
v6::content::Language WindowLanguage(std::optional<v6::content::Language> lang,
                                     const v6::DisplaySettings& settings) {
  if (lang) return *lang;
  return v6::content::LanguageNamed(settings.language).value_or(v6::content::Language::Japanese);
}

// --replay: the recorded session in the window at its own pace, or `speed` halves of it;
// nothing is recorded and no record is written. 1 when the game went astray from the
// recording.
int PlayReplayInWindow(const std::string& path, v6::FormOptions options, int scale, int speed,
                       const std::string& audio_out, std::optional<v6::content::Language> lang) {
  v6::SdlHostOptions host_options = WindowOptions(scale);
  options.language = WindowLanguage(lang, host_options.remembered);
  MenuLinks links;
  ConnectMenu(host_options, links, options.language);
  host_options.caption = std::string("[replay] ") + v6::kStartCaption;
  host_options.boxes_take_input = false;
  v6::SdlHost host(host_options);
  std::string error;
  DecodeStartFilesEarly(options.root);
  if (!host.Open(&error)) {
    std::cerr << "valkana6: " << error << '\n';
    return 1;
  }
  SaySurroundings(options.root);
  std::unique_ptr<v6::Sound> sound = DeviceSound(options.root, audio_out, host_options.remembered);
  v6::ReplayViewer viewer(path, options, &host, *sound);
  viewer.answer_box = [&host](v6::ModalReply reply) { host.AnswerModal(reply); };
  viewer.request_close = [&host] { host.RequestClose(); };
  // The menu's language and looks go to the form shown, which a jump back makes anew.
  viewer.on_form = [&links](v6::Form1& form) { links.Show(form); };
  links.sound = sound.get();
  viewer.SetSpeed(speed);
  // The client is the viewer before start-up, whose boxes the window's ticks answer.
  host.SetClient(&viewer);
  if (!viewer.Start(&error)) {
    std::cerr << "valkana6: " << error << '\n';
    return 2;
  }
  v6::ForgetEarlyFiles();
  const int code = host.Run();
  const v6::ReplayOutcome& out = viewer.player().outcome();
  if (out.diverged) {
    std::cerr << "valkana6: the replay went astray " << out.message << '\n';
    return 1;
  }
  if (out.finished) {
    std::cout << "the replay played to its end: " << out.hashes << " hashes held over " << out.ticks
              << " ticks, shown in " << viewer.player().window_ticks() << " timer ticks\n";
  }
  return code;
}

// A practice run may start at a stage the player has reached with a cat the cat panel
// shows: "" when it may, else what stands in the way.
std::string PracticeRefused(const std::string& root, int32_t stage, uint32_t cat) {
  const std::string folder = v6::RecordsFolder(root);
  std::string message;
  const v6::tmy records = v6::PeekRecords(folder);
  const int32_t reached = std::max(v6::ReadReachedStage(folder, &message), records.best_stage);
  if (!message.empty()) std::cerr << "valkana6: " << message << '\n';
  if (stage > reached) {
    return "--practice " + std::to_string(stage) + ": the furthest stage reached is " +
           std::to_string(std::min(reached, v6::kLastStage));
  }
  if (!v6::Form1::CatUnlocked(records.hi_score, cat)) {
    return "--cat " + std::to_string(cat) +
           ": that cat is not there yet (a higher best score opens it)";
  }
  return "";
}

// The window's host with a word before the game's caption, so that the title bar says what
// kind of session this is (the game's own caption, and so its dumps, stay as they are).
// While a replay is watched in the window the session is set aside: its clock stands still,
// and its caption and timer come back when it is taken up again.
class LabelledHost final : public v6::HostServices {
 public:
  LabelledHost(v6::HostServices& host, std::string label, int interval)
      : host_(host), label_(std::move(label)), interval_(interval) {}
  int64_t NowMs() override {
    const int64_t now = host_.NowMs();
    return now - held_ - (aside_ ? now - aside_since_ : 0);
  }
  void SetCaption(const std::string& utf8) override {
    caption_ = utf8;
    host_.SetCaption(label_ + utf8);
  }
  void SetLabel(std::string label) {
    label_ = std::move(label);
    host_.SetCaption(label_ + caption_);
  }
  void SetTimerInterval(int ms) override {
    interval_ = ms;
    host_.SetTimerInterval(ms);
  }
  void Repaint() override { host_.Repaint(); }
  v6::ModalReply ShowModal(const v6::ModalBox& box) override { return host_.ShowModal(box); }
  void SetAside(bool aside) {
    if (aside == aside_) return;
    const int64_t now = host_.NowMs();
    aside_ = aside;
    if (aside) {
      aside_since_ = now;
      return;
    }
    held_ += now - aside_since_;
    host_.SetTimerInterval(interval_);
    host_.SetCaption(label_ + caption_);
  }

 private:
  v6::HostServices& host_;
  std::string label_;
  std::string caption_ = v6::kStartCaption;
  int interval_;
  bool aside_ = false;
  int64_t aside_since_ = 0, held_ = 0;  // the window's clock set aside, in all
};

// Every block of 128 KiB or more (a picture, a layer, the window's frame, a piece of music
// rendered ahead) is mapped on its own and given back to the system when freed. The C
// library would otherwise raise that bound to the largest block freed so far: after the
// first picture let go, blocks of up to its size come from the heap, whose memory stays
// with the game once freed, and the resident size creeps up over a session.
void GiveBackLargeBlocks() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  GiveBackLargeBlocks();
  const std::vector<std::string> args = v6::Utf8Arguments(argc, argv);
  v6::HeadlessOptions headless;
  headless.form.root = ProgramFolder(argv[0]);
  bool run_headless = false;
  int scale = 0;  // 0: as the settings file says
  std::string audio_out, replay_file, verify_file;
  std::optional<v6::content::Language> lang;  // unset: as the settings file says
  long long practice_stage = -1, practice_cat = -1;
  int speed = 0;  // in halves of 1x; 0: not given
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
    const bool takes_value = a == "--root" || a == "--seed" || a == "--scale" ||
                             a == "--headless" || a == "--log" || a == "--audio-out" ||
                             a == "--replay" || a == "--verify-replay" || a == "--lang" ||
                             a == "--practice" || a == "--cat" || a == "--speed";
    if (!takes_value) return BadCommandLine("unknown option '" + a + "'");
    if (i + 1 >= args.size()) return BadCommandLine(a + " needs a value");
    const std::string& value = args[++i];
    long long n = 0;
    if (a == "--root") {
      headless.form.root = value;
    } else if (a == "--seed") {
      if (!ParseNumber(value.c_str(), 0, 4294967295LL, n)) {
        return BadCommandLine("--seed takes a whole number from 0 to 4294967295, not '" + value +
                              "'");
      }
      headless.form.seed = static_cast<uint32_t>(n);
    } else if (a == "--scale") {
      if (!ParseNumber(value.c_str(), 1, 8, n)) {
        return BadCommandLine("--scale takes a whole number from 1 to 8, not '" + value + "'");
      }
      scale = static_cast<int>(n);
    } else if (a == "--headless") {
      headless.script = value;
      run_headless = true;
    } else if (a == "--log") {
      headless.log = value;
    } else if (a == "--lang") {
      const std::optional<v6::content::Language> language = v6::content::LanguageNamed(value);
      if (!language) return BadCommandLine("--lang takes en or ja, not '" + value + "'");
      lang = language;
    } else if (a == "--replay") {
      replay_file = value;
    } else if (a == "--verify-replay") {
      verify_file = value;
    } else if (a == "--speed") {
      speed = v6::ReplaySpeedNamed(value);
      if (speed == 0) return BadCommandLine("--speed takes 0.5, 1, 2, 4 or 8, not '" + value + "'");
    } else if (a == "--practice") {
      if (!ParseNumber(value.c_str(), 0, v6::kLastStage, practice_stage)) {
        return BadCommandLine("--practice takes a stage from 0 to " +
                              std::to_string(v6::kLastStage) + ", not '" + value + "'");
      }
    } else if (a == "--cat") {
      if (!ParseNumber(value.c_str(), 0, 8, practice_cat)) {
        return BadCommandLine("--cat takes a cat from 0 to 8, not '" + value + "'");
      }
    } else {
      audio_out = value;
    }
  }
  // The headless host plays nothing: its sounds go to the event log, on a virtual clock.
  if (run_headless && !audio_out.empty()) {
    return BadCommandLine(
        "--audio-out needs the window: the headless host plays no sound "
        "(its --log lists every sound and piece of music)");
  }

  const int modes = run_headless + !replay_file.empty() + !verify_file.empty();
  if (modes > 1) return BadCommandLine("--headless, --replay and --verify-replay go one at a time");
  if (modes == 1 && !run_headless && headless.form.seed) {
    return BadCommandLine("a replay plays with its own seed: --seed goes without --replay");
  }

  if (speed != 0 && replay_file.empty()) return BadCommandLine("--speed goes with --replay");
  if (speed == 0) speed = 2;
  if (practice_cat >= 0 && practice_stage < 0) return BadCommandLine("--cat goes with --practice");
  if (practice_stage >= 0) {
    if (!replay_file.empty() || !verify_file.empty()) {
      return BadCommandLine("a replay plays as it was recorded: --practice goes without it");
    }
    if (practice_cat < 0) practice_cat = 0;
    const std::string refused =
        PracticeRefused(headless.form.root, static_cast<int32_t>(practice_stage),
                        static_cast<uint32_t>(practice_cat));
    if (!refused.empty()) {
      std::cerr << "valkana6: " << refused << '\n';
      return 2;
    }
    headless.practice_stage = static_cast<int32_t>(practice_stage);
    headless.practice_cat = static_cast<uint32_t>(practice_cat);
  }

  // The headless runs read no settings file: they show Japanese unless told.
  if (lang) headless.form.language = *lang;
  if (!verify_file.empty() || run_headless) SaySurroundings(headless.form.root);
  if (!verify_file.empty()) return VerifyReplayFile(verify_file, headless.form.root);
  if (run_headless) return v6::RunHeadless(headless);
  if (!replay_file.empty()) {
    std::unique_ptr<v6::ReplayStream> replay;
    std::string error;
    if (!ReadReplay(replay_file, replay, error)) {
      std::cerr << "valkana6: " << error << '\n';
      return 2;
    }
    replay.reset();
    return PlayReplayInWindow(replay_file, headless.form, scale, speed, audio_out, lang);
  }

  v6::SdlHostOptions host_options = WindowOptions(scale);
  headless.form.language = WindowLanguage(lang, host_options.remembered);
  MenuLinks links;
  ConnectMenu(host_options, links, headless.form.language);
  // The game's pages of the menu: practice, the best runs, how to play, the replays.
  v6::GamePagesLinks pages;
  host_options.add_to_menu = [&pages](v6::WindowMenu& menu) { v6::AddGamePages(menu, pages); };
  // The title bar shows the caption in the window's language; the game holds its own.
  host_options.caption =
      (practice_stage < 0 ? "" : "[practice: STAGE " + std::to_string(practice_stage + 1) + "] ") +
      v6::Shown(v6::content::WordingFor(headless.form.language), v6::kStartCaption);
  v6::SdlHost host(host_options);
  std::string error;
  DecodeStartFilesEarly(headless.form.root);
  if (!host.Open(&error)) {
    std::cerr << "valkana6: " << error << '\n';
    return 1;
  }
  SaySurroundings(headless.form.root);
  std::unique_ptr<v6::Sound> sound =
      DeviceSound(headless.form.root, audio_out, host_options.remembered);
  // A practice session says so in the title bar, outside the play field.
  const auto practice_label = [](int32_t stage) {
    return "[practice: STAGE " + std::to_string(stage + 1) + "] ";
  };
  LabelledHost labelled(host, practice_stage < 0 ? "" : practice_label(headless.practice_stage),
                        host_options.timer_interval);
  // Every session is recorded, and kept in the records folder's replays/ at the close.
  v6::ReplayRecorder recorder(labelled);
  // The session's sound, which a replay watched from the menu borrows meanwhile.
  v6::GatedSound session_sound(*sound);
  v6::ReplayWatch::Links watch_links;
  watch_links.options = headless.form;
  headless.form.records = &recorder;
  v6::Form1 form(recorder, session_sound, headless.form);
  // The window takes each frame's field as it was drawn and enlarges it on its way in.
  form.world.keep_shown_field = true;
  links.Show(form);
  links.sound = sound.get();
  pages.form = &form, pages.recorder = &recorder;
  pages.on_practice = [&labelled, &practice_label](int32_t stage) {
    labelled.SetLabel(practice_label(stage));
  };
  recorder.SetForm(&form);
  // A replay from the menu's list plays in this window, the session set aside meanwhile.
  watch_links.session = &recorder;
  watch_links.window = &host;
  watch_links.sound = sound.get();
  watch_links.boxes_take_input = [&host](bool take) { host.SetBoxesTakeInput(take); };
  watch_links.answer_box = [&host](v6::ModalReply reply) { host.AnswerModal(reply); };
  watch_links.on_form = [&links](v6::Form1& shown) { links.Show(shown); };
  watch_links.language = [&links] { return links.language; };
  watch_links.on_watch = [&](bool aside) {
    labelled.SetAside(aside);
    if (aside) {
      session_sound.SetOpen(false);
      return;
    }
    links.Show(form);
    if (form.language() != links.language) form.SetLanguage(links.language);
    // The session's music again (or none, as it had none).
    if (session_sound.music().empty()) sound->PlayMusic("");
    session_sound.SetOpen(true);
  };
  v6::ReplayWatch watch(watch_links);
  pages.watch = [&watch](const std::string& path) { watch.Watch(path); };
  pages.watching = [&watch] { return watch.watching(); };
  pages.stop_watching = [&watch] { watch.Stop(); };
  host.SetClient(&watch);
  form.FormCreate();
  if (practice_stage >= 0) {
    recorder.StartPractice(headless.practice_stage, headless.practice_cat);
  }
  v6::ForgetEarlyFiles();
  return host.Run();
}
