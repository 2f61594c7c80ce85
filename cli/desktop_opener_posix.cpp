#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "cli/desktop_opener.h"

extern char** environ;

namespace cli {
namespace {

constexpr char kOpener[] = "xdg-open";

struct SpawnAttributes {
  SpawnAttributes() { ::posix_spawnattr_init(&value); }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&value); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t value;
};

struct SpawnFileActions {
  SpawnFileActions() { ::posix_spawn_file_actions_init(&value); }
  ~SpawnFileActions() { ::posix_spawn_file_actions_destroy(&value); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
  posix_spawn_file_actions_t value;
};

// The opener gets the signal this program ignores back, a process group of
// its own (an interrupt meant for the shell's job leaves the viewer alone), and
// no hold on our standard input or output: a pipe reading our output must not
// wait for the viewer to close.
bool PrepareOpener(SpawnAttributes& attributes, SpawnFileActions& actions) {
  sigset_t restored;
  sigemptyset(&restored);
  sigaddset(&restored, SIGXFSZ);
  return ::posix_spawnattr_setsigdefault(&attributes.value, &restored) == 0 &&
         ::posix_spawnattr_setpgroup(&attributes.value, 0) == 0 &&
         ::posix_spawnattr_setflags(&attributes.value,
                                    POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP) == 0 &&
         ::posix_spawn_file_actions_addopen(&actions.value, STDIN_FILENO, "/dev/null", O_RDONLY,
                                            0) == 0 &&
         ::posix_spawn_file_actions_addopen(&actions.value, STDOUT_FILENO, "/dev/null", O_WRONLY,
                                            0) == 0;
}

}  // namespace

// The opener is not waited for: it may run as long as the viewer does, and
// this process ends right after, leaving it to the system.
std::string OpenWithDesktop(const std::string& path) {
  // An absolute path: a relative one starting with '-' would read as an option.
  const std::unique_ptr<char, decltype(&std::free)> absolute(::realpath(path.c_str(), nullptr),
                                                             &std::free);
  if (!absolute) return std::strerror(errno);
  SpawnAttributes attributes;
  SpawnFileActions actions;
  if (!PrepareOpener(attributes, actions)) return "cannot prepare to start xdg-open";
  char opener[sizeof kOpener];
  std::memcpy(opener, kOpener, sizeof kOpener);
  char* const arguments[] = {opener, absolute.get(), nullptr};
  pid_t child = 0;
  const int error =
      ::posix_spawnp(&child, kOpener, &actions.value, &attributes.value, arguments, environ);
  if (error != 0) return std::string(kOpener) + ": " + std::strerror(error);
  return "";
}

}  // namespace cli
