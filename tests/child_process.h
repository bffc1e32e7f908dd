// Starting, waiting for and stopping the programs the window tests run (the X server, a
// window manager, the game, xdotool): each in its own process group, ending with the test.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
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

// Whether `program` is an executable file in one of PATH's folders.
inline bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Runs a program to its end within `bound`, its output and errors into `out_file`; its exit
// status, or -1 when it was stopped at the bound or ended by a signal, which `how` then says.
inline int RunToEnd(const std::vector<std::string>& argv,
                    const std::map<std::string, std::string>& env, const std::string& out_file,
                    std::chrono::milliseconds bound, std::string* how = nullptr) {
  const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = Spawn(argv, env, out, out);
  if (out >= 0) close(out);
  int status = 0;
  if (!WaitExit(pid, bound, &status)) {
    Stop(pid);
    if (how) *how = "stopped at the bound";
    return -1;
  }
  if (WIFSIGNALED(status) && how) *how = "ended by signal " + std::to_string(WTERMSIG(status));
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct CommandResult {
  bool finished = false;  // false: stopped at the bound
  int status = -1;
  std::string out;
  bool ok() const { return finished && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// Runs a helper program (xdotool, import, convert) to its end within `bound`, keeping what
// it writes to its standard output.
inline CommandResult RunCommand(const std::vector<std::string>& argv,
                                const std::map<std::string, std::string>& env,
                                std::chrono::milliseconds bound) {
  using Clock = std::chrono::steady_clock;
  CommandResult result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  pid_t pid = Spawn(argv, env, fds[1], -1);
  close(fds[1]);
  const auto deadline = Clock::now() + bound;
  char buf[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    result.out.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  result.finished = WaitExit(pid, std::max(left, std::chrono::milliseconds(0)), &result.status);
  if (!result.finished) Stop(pid);
  return result;
}

}  // namespace v6test
