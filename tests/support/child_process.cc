/*
 * Runs a program as a child process with posix_spawn. Its standard output and error are captured
 * through two pipes, and its standard input comes from /dev/null. Pipe owns both descriptors of
 * one pipe, created close-on-exec. After the spawn, the parent closes the write ends and drains
 * both pipes together until end of file, then waits for the exit status. run_self reruns the
 * current test binary with a gtest filter.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace sorvane_test {
namespace {

class Pipe {
 public:
  Pipe() {
    // With close-on-exec set, the child keeps only the copies dup2 makes on descriptors 1 and 2,
    // which do not carry the flag.
    if (pipe2(ends_.data(), O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  int read_end() const { return ends_[0]; }
  int write_end() const { return ends_[1]; }
  void close_read() { close_end(0); }
  void close_write() { close_end(1); }

 private:
  // Marks the end -1, so closing twice, or again in the destructor, does nothing.
  void close_end(int which) {
    if (ends_[which] >= 0) close(ends_[which]);
    ends_[which] = -1;
  }
  std::array<int, 2> ends_{-1, -1};
};

// Reads both pipes to their ends at once, so that neither can fill up and
// block the child.
void drain(Pipe& out, Pipe& err, std::string& out_text, std::string& err_text) {
  std::array<pollfd, 2> fds{pollfd{out.read_end(), POLLIN, 0},
                            pollfd{err.read_end(), POLLIN, 0}};
  std::array<std::string*, 2> texts{&out_text, &err_text};
  int open_count = 2;
  char buffer[65536];
  while (open_count > 0) {
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll");
    }
    for (std::size_t k = 0; k < fds.size(); ++k) {
      // A drained pipe is marked with fd -1, which poll ignores.
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[k]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[k].fd = -1;
        --open_count;
      }
    }
  }
}

}  // namespace

ChildResult run_child(const std::vector<std::string>& argv,
                      const std::vector<std::string>& extra_environment) {
  // The extra entries come first, ahead of this process's own environment.
  std::vector<std::string> environment(extra_environment);
  for (char** entry = environ; *entry != nullptr; ++entry) {
    environment.emplace_back(*entry);
  }
  std::vector<char*> argv_pointers;
  for (const std::string& arg : argv) {
    // posix_spawn takes non-const pointers; the strings outlive the spawn.
    argv_pointers.push_back(const_cast<char*>(arg.c_str()));
  }
  argv_pointers.push_back(nullptr);
  std::vector<char*> env_pointers;
  for (const std::string& entry : environment) {
    env_pointers.push_back(const_cast<char*>(entry.c_str()));
  }
  env_pointers.push_back(nullptr);

  Pipe out;
  Pipe err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out.write_end(), 1);
  posix_spawn_file_actions_adddup2(&actions, err.write_end(), 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv_pointers[0], &actions, nullptr,
                                  argv_pointers.data(), env_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("posix_spawn failed");
  // The child has its own copies; without closing these, neither pipe would reach end of file and
  // drain would never return.
  out.close_write();
  err.close_write();

  ChildResult result;
  drain(out, err, result.standard_output, result.standard_error);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal reports -1.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

ChildResult run_self(const std::string& gtest_filter,
                     const std::vector<std::string>& extra_environment) {
  // The Linux link to the running binary gives posix_spawn a full path, since it does not search
  // PATH.
  return run_child({"/proc/self/exe", "--gtest_filter=" + gtest_filter},
                   extra_environment);
}

}  // namespace sorvane_test
