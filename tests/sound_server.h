// A private PulseAudio for the sound tests: its own folder and unix socket, nothing but a
// null sink as its output (whose monitor parec records), stopped with the test.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "tests/child_process.h"

namespace v6test {

class PrivateSoundServer {
 public:
  // The server's folder is `dir`; `sink_format` is the null sink's sample format.
  PrivateSoundServer(const std::string& dir, const std::string& sink_format)
      : dir_(dir), socket_(dir + "/native"), sink_format_(sink_format) {}
  ~PrivateSoundServer() { Stop(); }
  PrivateSoundServer(const PrivateSoundServer&) = delete;
  PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

  // What a client of this server is given: the socket, and the folder for its own files
  // (no user's settings or cookie).
  std::map<std::string, std::string> ClientEnv() const {
    return {{"PULSE_SERVER", "unix:" + socket_},
            {"HOME", dir_},
            {"XDG_RUNTIME_DIR", dir_},
            {"XDG_CONFIG_HOME", dir_}};
  }

  // Starts the server and waits within a bound for its socket to answer.
  void Start() {
    ASSERT_TRUE(OnPath("pulseaudio")) << "pulseaudio is not installed (scripts/setup.sh)";
    pid_ = Spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                  "--disable-shm=yes", "-L",
                  "module-null-sink format=" + sink_format_ + " rate=44100 channels=2", "-L",
                  "module-native-protocol-unix auth-anonymous=1 socket=" + socket_},
                 ClientEnv(), -1, -1);
    for (int i = 0; i < 200 && !Answers(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(Answers()) << "the private sound server did not start";
  }
  void Stop() { v6test::Stop(pid_); }
  bool running() const { return pid_ > 0; }

  // What the null sink plays, as floats recorded from its monitor for about `ms`.
  std::vector<float> Record(int ms) const {
    const CommandResult rec = RunCommand({"parec", "-d", "null.monitor", "--raw",
                                          "--format=float32le", "--rate=44100", "--channels=2"},
                                         ClientEnv(), std::chrono::milliseconds(ms));
    std::vector<float> samples(rec.out.size() / sizeof(float));
    std::memcpy(samples.data(), rec.out.data(), samples.size() * sizeof(float));
    return samples;
  }

 private:
  bool Answers() const {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socket_.c_str(), sizeof addr.sun_path - 1);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
  }

  std::string dir_, socket_, sink_format_;
  pid_t pid_ = -1;
};

}  // namespace v6test
