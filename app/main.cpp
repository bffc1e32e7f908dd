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
#include "audio/device_sound.h"
#include "platform/sdl_host.h"

namespace {

void Usage() {
  std::cerr << "usage: valkana6 [--root DIR] [--seed N] [--scale N] [--audio-out FILE.wav]\n"
               "                [--headless SCRIPT] [--log FILE]\n";
}

// The folder that holds the executable.
std::string ProgramFolder(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  return exe.parent_path().string();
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
  int scale = 1;
  std::string audio_out;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    long long n = 0;
    if (a == "--root" && has_value) {
      headless.form.root = argv[++i];
    } else if (a == "--seed" && has_value && ParseNumber(argv[i + 1], 0, 4294967295LL, n)) {
      headless.form.seed = static_cast<uint32_t>(n);
      ++i;
    } else if (a == "--scale" && has_value && ParseNumber(argv[i + 1], 1, 8, n)) {
      scale = static_cast<int>(n);
      ++i;
    } else if (a == "--headless" && has_value) {
      headless.script = argv[++i];
      run_headless = true;
    } else if (a == "--log" && has_value) {
      headless.log = argv[++i];
    } else if (a == "--audio-out" && has_value) {
      audio_out = argv[++i];
    } else {
      Usage();
      return 2;
    }
  }

  if (run_headless) return v6::RunHeadless(headless);

  v6::SdlHostOptions host_options;
  host_options.scale = scale;
  host_options.caption = v6::kStartCaption;
  host_options.timer_interval = v6::kStartTimerInterval;
  v6::SdlHost host(host_options);
  std::string error;
  if (!host.Open(&error)) {
    std::cerr << "valkana6: " << error << '\n';
    return 1;
  }
  std::unique_ptr<v6::Sound> sound = v6::MakeDeviceSound(headless.form.root + "/dat", audio_out);
  v6::Form1 form(host, *sound, headless.form);
  host.SetClient(&form);
  form.FormCreate();
  return host.Run();
}
