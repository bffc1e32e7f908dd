// A private X server on a free display for each window test, with the bounded helpers the
// tests run against it (xdotool, ImageMagick).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "tests/child_process.h"
#include "tests/test_support.h"

namespace v6test {

using Clock = std::chrono::steady_clock;

// Every wait of the window tests is bounded by this, so a broken game fails instead of
// hanging.
constexpr auto kWaitBound = std::chrono::seconds(20);

// A helper program run to its end within the wait bound.
inline CommandResult RunCommand(const std::vector<std::string>& argv,
                                const std::map<std::string, std::string>& env) {
  return RunCommand(argv, env, kWaitBound);
}

// A picture read from a binary PPM (P6, 8 bits), as ImageMagick writes a window's shot.
struct Picture {
  int w = 0, h = 0;
  std::string rgb;  // w * h * 3 bytes
  bool ok() const { return w > 0 && h > 0; }
  uint32_t At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * w + x) * 3;
    return static_cast<uint32_t>(static_cast<uint8_t>(rgb[i])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(rgb[i + 1])) << 8 |
           static_cast<uint8_t>(rgb[i + 2]);
  }
  bool operator==(const Picture&) const = default;
};

// The picture, or an empty one (not ok) when `ppm` is not a whole P6 file of 8 bits.
inline Picture ReadPpm(const std::string& ppm) {
  std::istringstream in(ppm);
  std::string magic;
  Picture p;
  int maxval = 0;
  in >> magic >> p.w >> p.h >> maxval;
  in.get();  // the one white-space byte before the samples
  const size_t offset = static_cast<size_t>(in.tellg());
  const size_t bytes = static_cast<size_t>(p.w) * p.h * 3;
  if (magic != "P6" || maxval != 255 || p.w <= 0 || p.h <= 0 || ppm.size() < offset + bytes) {
    return {};
  }
  p.rgb = ppm.substr(offset, bytes);
  return p;
}

// Counts the pixels of a binary PPM (P6, 8 bits) that are not black; -1 if it is not one.
inline long NonBlackPixels(const std::string& ppm, long* total) {
  const Picture p = ReadPpm(ppm);
  if (!p.ok()) return -1;
  long lit = 0;
  for (size_t i = 0; i < p.rgb.size(); i += 3) {
    if (p.rgb[i] != 0 || p.rgb[i + 1] != 0 || p.rgb[i + 2] != 0) ++lit;
  }
  *total = static_cast<long>(p.w) * p.h;
  return lit;
}

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

// A private X server on a free display for each test, and a work folder for its files.
class PrivateDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"}) {
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    work_ = v6test::TempDir("e2e_work");
    StartDisplay();
  }

  void TearDown() override {
    StopChildren();
    Stop(xvfb_);
    if (HasFailure() && !work_.empty()) {
      std::cerr << "--- X server output ---\n" << v6test::ReadText(work_ + "/xvfb.log");
    }
  }

  virtual void StopChildren() {}

  // The server reports the display it took through -displayfd. Servers of other programs
  // on the machine may take the same free display at the same moment, and the one that
  // loses ends at once: then it is tried again, a few times.
  void StartDisplay() {
    std::string number;
    for (int attempt = 0; attempt < 5 && number.empty(); ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
      number = TryStartDisplay();
    }
    ASSERT_FALSE(number.empty()) << "the X server did not start";
    display_ = ":" + number;
    env_ = {{"DISPLAY", display_}};
  }

  // One start of the server: the number of its display, or "" (the server stopped).
  std::string TryStartDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return "";
    const int log = open((work_ + "/xvfb.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // -noreset: by default the server starts over whenever its last client leaves, and a
    // window opened just then (the next session of a test) finds no display.
    xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-noreset",
                   "-screen", "0", screen_},
                  {}, log, log, fds[1]);
    close(fds[1]);
    if (log >= 0) close(log);
    std::string number;
    const auto deadline = Clock::now() + kWaitBound;
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 200) < 0) break;
      char c;
      if ((p.revents & POLLIN) && read(fds[0], &c, 1) == 1) {
        number += c;
      } else if (p.revents & (POLLHUP | POLLERR)) {
        break;
      }
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
      Stop(xvfb_);
      return "";
    }
    number.pop_back();
    return number;
  }

  std::string screen_ = "2000x1600x24";  // the screen's size and depth, set before SetUp
  std::string work_, display_;
  std::map<std::string, std::string> env_;
  pid_t xvfb_ = -1;
};

}  // namespace v6test
