// The program entry: reads the command line and runs the form in the real window or,
// with --headless, under the script host.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/form.h"
#include "app/headless.h"
#include "app/surroundings.h"
#include "audio/device_sound.h"
#include "platform/display_settings.h"
#include "platform/sdl_host.h"
#include "records/records.h"

namespace {

constexpr char kUsage[] =
    "usage: valkana6 [--root DIR] [--seed N] [--scale N] [--audio-out FILE.wav]\n"
    "                [--headless SCRIPT] [--log FILE]\n"
    "\n"
    "  --root DIR           use DIR as the program folder (cg/, dat/, the record text)\n"
    "  --seed N             start the random generator from N (0..4294967295)\n"
    "  --scale N            show the window N times larger (1..8)\n"
    "  --audio-out FILE.wav also write everything the game plays into FILE.wav\n"
    "  --headless SCRIPT    run without a window from SCRIPT ('-' for standard input)\n"
    "  --log FILE           with --headless: one line per sound, music and message box\n"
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
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  const std::filesystem::path beside = exe.parent_path();
#ifdef V6_INSTALLED_DATA
  const std::filesystem::path installed = (beside / V6_INSTALLED_DATA).lexically_normal();
  if (v6::IsInstalledCopy(installed.string())) return installed.string();
#endif
  return beside.string();
}

bool ParseNumber(const char* s, long long lo, long long hi, long long& out) {
  char* end = nullptr;
  out = std::strtoll(s, &end, 10);
  return *s != '\0' && *end == '\0' && out >= lo && out <= hi;
}

}  // namespace

int main(int argc, char** argv) {
  v6::HeadlessOptions headless;
  headless.form.root = ProgramFolder(argv[0]);
  bool run_headless = false;
  int scale = 0;  // 0: as the settings file says
  std::string audio_out;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
    const bool takes_value = a == "--root" || a == "--seed" || a == "--scale" ||
                             a == "--headless" || a == "--log" || a == "--audio-out";
    if (!takes_value) return BadCommandLine("unknown option '" + a + "'");
    if (i + 1 >= argc) return BadCommandLine(a + " needs a value");
    const std::string value = argv[++i];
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

  // What the surroundings lack is said once, on the terminal, under either host.
  for (const std::string& line : v6::CheckSurroundings(headless.form.root)) {
    std::cerr << "valkana6: " << line << '\n';
  }
  if (run_headless) return v6::RunHeadless(headless);

  v6::SdlHostOptions host_options;
  // The window as the player left it last time, unless --scale asks for a window of its
  // own for this run (the file keeps what it had).
  host_options.settings_path = v6::DisplaySettingsPath();
  if (!host_options.settings_path.empty()) {
    std::string problem;
    host_options.remembered = v6::ReadDisplaySettings(host_options.settings_path, &problem);
    if (!problem.empty()) std::cerr << "valkana6: " << problem << '\n';
  }
  host_options.scale = scale != 0 ? scale : host_options.remembered.scale;
  host_options.fullscreen = scale == 0 && host_options.remembered.fullscreen;
  host_options.caption = v6::kStartCaption;
  host_options.timer_interval = v6::kStartTimerInterval;
  v6::SdlHost host(host_options);
  std::string error;
  if (!host.Open(&error)) {
    std::cerr << "valkana6: " << error << '\n';
    return 1;
  }
  std::string sound_notice;
  std::unique_ptr<v6::Sound> sound =
      v6::MakeDeviceSound(headless.form.root + "/dat", audio_out, &sound_notice);
  if (!sound_notice.empty()) std::cerr << "valkana6: " << sound_notice << '\n';
  v6::Form1 form(host, *sound, headless.form);
  host.SetClient(&form);
  form.FormCreate();
  return host.Run();
}
