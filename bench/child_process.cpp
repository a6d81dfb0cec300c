/*
 * Runs a program as a forked child and times it, and finds a program's path beside the running
 * executable. RunChild reads the clock before fork, so the time it reports covers fork, exec, the
 * child's whole run and the wait. The parent waits with wait4, which gives the exit status and the
 * child's peak resident size together.
 */
#include "bench/child_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

namespace orvela::bench {

Child RunChild(const std::vector<std::string>& argv, const std::string& input) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  // In the child, output goes to /dev/null, and standard input is replaced only when a path is
  // given. Status 126 means the input could not be opened, and 127 means execv returned. Both are
  // nonzero, so a caller that checks for a zero exit sees a failure.
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    if (!input.empty()) {
      const int in = ::open(input.c_str(), O_RDONLY);
      if (in < 0) ::_exit(126);
      ::dup2(in, STDIN_FILENO);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  Child child;
  struct rusage usage {};
  // If fork failed or wait4 did not return this child, status keeps its default of -1 and seconds
  // stays 0.
  if (pid > 0 && ::wait4(pid, &child.status, 0, &usage) == pid) {
    child.maxRssKb = usage.ru_maxrss;
    child.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return child;
}

std::string BesideBench(const char* name) {
  char self[4096];
  // readlink does not end the buffer with a NUL, so only its n bytes are used. When it fails, the
  // bare name is returned, and execv reads that relative to the working directory.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return name;
  return (std::filesystem::path(std::string(self, static_cast<std::size_t>(n))).parent_path() /
          name)
      .string();
}

}  // namespace orvela::bench
