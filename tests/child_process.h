// Starting, waiting for and stopping the programs the window tests run (the X server, a
// window manager, the game, xdotool): each in its own process group, ending with the test.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace v6test {

// Starts a program in its own process group with extra environment variables; `out_fd`
// takes its standard output and `err_fd` its standard error, -1 meaning /dev/null.
// `keep_fd` stays open in it.
inline pid_t Spawn(const std::vector<std::string>& argv,
                   const std::map<std::string, std::string>& env, int out_fd, int err_fd,
                   int keep_fd = -1) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // In the child: only async-signal-safe work until exec. Its own process group, so that
  // stopping it stops whatever it started too.
  setpgid(0, 0);
  // It ends with this program too, however that ends: an X server left behind would keep
  // its display for ever.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(127);
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, 0);
  dup2(out_fd >= 0 ? out_fd : null_fd, 1);
  dup2(err_fd >= 0 ? err_fd : null_fd, 2);
  for (int fd = 3; fd < 256; ++fd) {
    if (fd != keep_fd) close(fd);
  }
  for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
  execvp(args[0], args.data());
  _exit(127);
}

// Waits for a child to end, up to `bound`; true with its status when it did.
inline bool WaitExit(pid_t pid, std::chrono::milliseconds bound, int* status) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    const pid_t r = waitpid(pid, status, WNOHANG);
    if (r == pid) return true;
    if (r < 0 || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Ends a child that is still running, and its group: SIGTERM, then SIGKILL if it does not go.
inline void Stop(pid_t& pid) {
  if (pid <= 0) return;
  int status = 0;
  kill(-pid, SIGTERM);
  if (!WaitExit(pid, std::chrono::seconds(5), &status)) {
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  kill(-pid, SIGKILL);  // anything of its group still left
  pid = -1;
}

}  // namespace v6test
